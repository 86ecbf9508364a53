// The sizable member logon dialog keeps its page filling it at every size.
// Needs a real window: runs under its own X server.
#include "DialogTestSupport.h"
#include "MoneyDialogsFixture.h"

#include <QDir>
#include <QScreen>

using namespace ov::console;
using namespace ov::test;

namespace {

QSize pageViewport(PageView* view)
{
    const QVariantList pair =
        evaluate(view, QStringLiteral("[document.documentElement.clientWidth, document.documentElement.clientHeight]")).toList();
    return QSize(pair.value(0).toInt(), pair.value(1).toInt());
}

TEST(LogonCustomerScreenshot, ResizedWindowKeepsItsPageFillingIt)
{
    useWebApplication();
    FixturePageServer server;
    consoleContext().serverNameIP = server.host();
    consoleContext().serverHttpPort = server.port();
    CountingHost host;
    frmLogonCustomer logon(host);
    logon.ShowForm("cmdLogon", "", "", ov::Currency::fromWhole(-2), ov::Currency(), -1, "PC01");
    ASSERT_TRUE(waitFor([&] { return logon.browser()->hasDocument(); }));
    EXPECT_TRUE(logon.window()->windowFlags() & Qt::WindowMaximizeButtonHint);

    const QSize larger = logon.window()->size() + QSize(260, 180);
    logon.window()->resize(larger);
    ASSERT_TRUE(waitFor([&] { return logon.window()->size() == larger; }));
    // The browser fills the window; the page fills the browser (its zoom is 1).
    EXPECT_EQ(logon.browser()->geometry(), QRect(QPoint(0, 0), larger));
    ASSERT_TRUE(waitFor([&] { return pageViewport(logon.browser()) == larger; }, 8000)) << pageViewport(logon.browser()).width();

    runFor(300); // the page is drawn a few frames after the resize
    QDir().mkpath(QStringLiteral(OV_TEST_ARTIFACTS));
    const QImage shot = logon.window()->screen()->grabWindow(logon.window()->winId()).toImage();
    EXPECT_EQ(shot.size(), larger * logon.window()->devicePixelRatio());
    EXPECT_TRUE(shot.save(QStringLiteral(OV_TEST_ARTIFACTS "/member-logon-resized.png")));
    logon.window()->close();
}

} // namespace
