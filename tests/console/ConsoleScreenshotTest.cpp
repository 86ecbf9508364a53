#include "MainWindowTestSupport.h"
#include "tests/support/DarkPixels.h"

#include "console/dialogs/frmLogin.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

using namespace ov;
using namespace ov::console;
using namespace ov::test;

namespace {

constexpr int minimumDarkPixels = 50;

using ov::test::darkPixels;

// The window as the screen shows it, once its page has been drawn.
QImage grabDrawn(QWidget* window)
{
    QImage shot;
    waitFor([&] {
        shot = window->screen()->grabWindow(window->winId()).toImage();
        return darkPixels(shot) > minimumDarkPixels;
    }, 8000);
    return shot;
}

bool keep(const QImage& shot, const QString& name)
{
    QDir().mkpath(QStringLiteral(OV_TEST_ARTIFACTS));
    return shot.save(QStringLiteral(OV_TEST_ARTIFACTS "/") + name);
}

const QByteArray logonForm = R"(<html><body style="font-family: DejaVu Sans, sans-serif; font-size: 12px">
<div id="ovInstance"><p>Employee <input id="txtEmployee" value="emp"></p><p>Password <input type="password"></p>
<button id="cmdSuccess">Log on</button> <button id="cmdCancel">Cancel</button></div></body></html>)";

// Needs a real window: runs under its own X server.
TEST_F(MainWindowTest, TheLogonDialogShowsItsPage)
{
    pages->setBody(QStringLiteral("/ovm/ovLogonEmp.asp"), logonForm);
    frmLogin& login = ConsoleWindows::login();
    QImage shot;
    QObject::connect(login.browser(), &PageView::loaded, login.window(), [&](const PageSnapshot& page) {
        if (page.chain.isEmpty() || !shot.isNull())
            return;
        QTimer::singleShot(0, login.window(), [&] {
            shot = grabDrawn(login.window());
            login.window()->close();
        });
    });
    login.ShowForm(QStringLiteral("LogonEmp"));

    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(keep(shot, QStringLiteral("console-logon.png")));
    EXPECT_EQ(login.window()->windowTitle(), QStringLiteral("Login"));
    EXPECT_GT(darkPixels(shot), minimumDarkPixels);
    EXPECT_FALSE(consoleContext().logonOK);
}

TEST_F(MainWindowTest, TheMainWindowShowsTreePanesAndStartPage)
{
    frmMain& main = shownMain();
    ASSERT_TRUE(waitForRequest(QStringLiteral("/OVM/startpage.asp")));
    ASSERT_TRUE(waitFor([&] {
        return main.ovBrowser()->hasDocument() && main.wbOpenBills()->hasDocument() && main.wbNewCard()->hasDocument();
    }));
    runFor(300);
    const QImage shot = grabDrawn(&main);
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(keep(shot, QStringLiteral("console-main.png")));
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Orvane"));
    EXPECT_GT(darkPixels(shot), minimumDarkPixels);
}

} // namespace
