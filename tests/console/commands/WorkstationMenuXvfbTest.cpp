// The Workstation menu under a real X server, driven by the pointer as the
// operator drives it; the menu's screenshot kept as an artifact.
#include "tests/console/commands/CommandsOverTheWire.h"
#include "tests/console/commands/ListOperator.h"

#include "console/commands/WorkstationCommandAvailability.h"

#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QScreen>

#include <set>

using namespace ov;
using namespace ov::console;
using namespace ov::test;
using namespace Qt::StringLiterals;

namespace {

// Blocks until the tool exits, and no Qt events are handled meanwhile; the window reacts to the
// input only when a later wait runs the event loop. A tool that cannot start gives a nonzero
// result and so false.
bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(u"xdotool"_s, arguments) == 0;
}

// Takes screen coordinates; button "1" is left and "3" right. If the move fails, no click is sent
// to wherever the pointer happens to be.
bool pointAndClick(QPoint at, const char* button)
{
    return xdotool({u"mousemove"_s, QString::number(at.x()), QString::number(at.y())}) &&
           xdotool({u"click"_s, QLatin1String(button)});
}

// Grabs the whole screen instead of a widget, so the popup appears together with the window behind
// it. The directory is made first because saving does not create it.
bool keepScreen(const QString& name)
{
    QDir().mkpath(QStringLiteral(OV_TEST_ARTIFACTS));
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    return !shot.isNull() && shot.save(QStringLiteral(OV_TEST_ARTIFACTS "/") + name);
}

TEST_F(CommandsOverTheWire, ARightClickOnAnIdleRowShowsTheMenuAndRestartReachesThatClientOnly)
{
    ASSERT_TRUE(startServerAndConsole());
    std::unique_ptr<FakeWorkstation> pc1, pc2;
    frmMain& main = shownMain();
    // Pointer events from the X server reach the window only once it is mapped on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    ASSERT_TRUE(s.connect(pc1, u"PC1"_s));
    ASSERT_TRUE(s.connect(pc2, u"PC2"_s));
    mainWithRows({u"PC1"_s, u"PC2"_s});
    ASSERT_EQ(stateOf(u"PC1"_s), 0);
    runFor(300);

    QAbstractItemView* view = itemViewOf(main.lvWsStatus());
    ASSERT_NE(view, nullptr);
    // The row's rectangle is relative to the viewport, while xdotool needs global positions.
    const QPoint row = view->viewport()->mapToGlobal(rowRect(main.lvWsStatus(), u"PC1"_s).center());
    ASSERT_TRUE(pointAndClick(row, "1"));
    // The selection must have settled before the right click, so the menu is built for PC1.
    ASSERT_TRUE(waitFor([&] { return main.lvWsStatus()->selectedKeysInListOrder() == QStringList{u"PC1"_s}; }, 5000));
    QMenu* menu = main.menu(u"mnuWorkstation"_s);
    ASSERT_TRUE(pointAndClick(row, "3"));
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }, 5000));
    runFor(300);
    EXPECT_TRUE(keepScreen(u"workstation-menu-idle-row.png"_s));

    // The menu's visible items; the hidden ones are reached only through other commands.
    std::set<std::string> enabled;
    for (const QString& item : WorkstationCommandAvailability::menuItems())
        if (main.menuItem(item)->isVisible() && main.menuItem(item)->isEnabled())
            enabled.insert(item.toStdString());
    // The evaluation also turns on mnuWorkstationDisable for an idle physical row, 14 items in
    // all; it is missing among these 13 because the visibility test above leaves it out.
    const std::set<std::string> idleRow = {
        "mnuWorkstationLogonVisitor", "mnuWorkstationLogon", "mnuWorkstationLogoffAndDisable", "mnuCloseActive", "mnuWorkstationCleanUp", "mnuWorkstationDelMyDocs",
        "mnuWorkstationDelIECache", "mnuWorkstationDelIEHistory", "mnuWorkstationEnableCtrlAltDel",
        "mnuWorkstationDisableCtrlAltDel", "mnuCloseClient", "mnuWorkstationRestart", "mnuWorkstationShutdown"};
    EXPECT_EQ(enabled, idleRow);

    QAction* restart = main.menuItem(u"mnuWorkstationRestart"_s);
    // The click goes to the item's place in the open popup, so the menu must still be showing
    // here.
    ASSERT_TRUE(pointAndClick(menu->mapToGlobal(menu->actionGeometry(restart).center()), "1"));
    // The message box page answers OK; then the command goes out.
    EXPECT_TRUE(waitFor([&] { return !pc1->receivedWithCode(28).isEmpty(); }, 15000))
        << pc1->received().join(u'\n').toStdString();
    EXPECT_EQ(pages->requestsFor(u"/OVM/OVMessageBox.asp"_s).size(), 1);
    // Leaves time for a second restart message or one to PC2 to turn up before their absence is
    // checked.
    runFor(300);
    EXPECT_EQ(pc1->receivedWithCode(28).size(), 1);
    EXPECT_TRUE(pc2->receivedWithCode(28).isEmpty());
}

} // namespace
