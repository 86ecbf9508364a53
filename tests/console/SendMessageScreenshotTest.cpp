/*
 * Opens the message dialog on a page from a local server, right-clicks in that page and checks
 * that a menu with entries appears, saving a picture of both. The menu comes up some time after
 * the click, so the test polls for it.
 */
#include "CountingHost.h"
#include "DialogTestSupport.h"

#include "console/dialogs/frmSendHtmlMessage.h"
#include "console/context/ConsoleContext.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QTest>

using namespace ov::console;
using namespace ov::test;

namespace {

QMenu* shownMenu()
{
    // An open popup menu is a window of its own, so the search covers the application's top-level
    // widgets; null means none is visible yet.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
            return menu;
    }
    return nullptr;
}

// Needs a real window: runs under its own X server. A right click in the
// message page shows the browser's own menu, so that the operator can paste.
TEST(SendMessageScreenshot, ARightClickShowsTheBrowsersContextMenu)
{
    useWebApplication();
    FixturePageServer server;
    consoleContext().serverNameIP = server.host();
    consoleContext().serverHttpPort = server.port();
    CountingHost host;
    host.list.rows = {{"PC01", true, {}}, {"PC02", false, {}}};
    frmSendHtmlMessage dialog(host);
    dialog.ShowForm("cmdShowDialog");
    ASSERT_TRUE(waitFor([&] { return dialog.browser()->hasDocument(); }));
    // Only PC01 is flagged true in the rows, so the query counts one station and leaves PC02 out.
    EXPECT_EQ(server.requestsFor("/ovm/OVSendMessage.asp").value(0).query, "WsNo=1&wsName1=PC01");
    runFor(200); // the first frames of the page

    // The web view receives mouse input through its focus proxy, so the click must go there.
    QWidget* surface = dialog.browser()->focusProxy();
    ASSERT_NE(surface, nullptr);
    QTest::mouseClick(surface, Qt::RightButton, {}, QPoint(60, 40));
    ASSERT_TRUE(waitFor([] { return shownMenu() != nullptr; }, 8000));
    QMenu* menu = shownMenu();
    runFor(200);

    const QRect area = dialog.window()->frameGeometry().united(menu->geometry());
    // Window 0 captures the screen itself, so the separate menu window is included.
    const QPixmap shot = dialog.window()->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    QDir().mkpath(QStringLiteral(OV_TEST_ARTIFACTS));
    EXPECT_TRUE(shot.save(QStringLiteral(OV_TEST_ARTIFACTS "/send-message-context-menu.png")));
    EXPECT_FALSE(menu->actions().isEmpty());
    EXPECT_EQ(dialog.window()->windowTitle(), "Send Message");
    menu->close();
    dialog.ShowForm("cmdClose");
}

} // namespace
