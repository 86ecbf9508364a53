// The main window's Workstation menu, mirror buttons and shift commands, with
// a hub that counts its lookups and the list filled as the server's reports fill it.
#include "tests/console/MainWindowTestSupport.h"
#include "tests/console/commands/CommandFakes.h"
#include "tests/console/commands/ListOperator.h"

#include "console/commands/WorkstationCommandAvailability.h"
#include "console/app/csControlObject.h"
#include "console/statuslist/StatusListView.h"

#include <QMenu>
#include <QSignalBlocker>

using namespace ov;
using namespace ov::console;
using namespace ov::test;
using namespace Qt::StringLiterals;

namespace {

// The hub's report of every workstation it holds, as NewConnect brings it.
QString statusDocument(const QList<std::pair<QString, int>>& stations)
{
    QString xml = u"<WorkstationsStatus>"_s;
    for (const auto& [name, state] : stations)
        xml += u"<Workstation><Name>%1</Name><State>%2</State><BillID></BillID><Customer></Customer>"
               u"<LogonTime></LogonTime><ElapsedTime>0</ElapsedTime><PriceList></PriceList><TotalAmount>0</TotalAmount>"
               u"<Payment>0</Payment><Credit></Credit><ActiveApp></ActiveApp><Virtual>0</Virtual>"
               u"<RemainingTime>0</RemainingTime><RemainingAmount>0</RemainingAmount><AwardedPoints>0</AwardedPoints>"
               u"</Workstation>"_s.arg(name)
                   .arg(state);
    return xml + u"</WorkstationsStatus>"_s;
}

class WorkstationMenus : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        consoleContext().serverWorkstations = hub;
        // The name column shown, as the server's settings have it.
        *consoleContext().statusFieldSettings.find(u"displayworkstationfield"_s) = {-1, 1, 1500};
    }

    void TearDown() override
    {
        MainWindowTest::TearDown();
        consoleContext().serverWorkstations.reset();
    }

    // The window after its first activation, its list holding the stations of the hub.
    frmMain& mainWithStations(const QList<std::pair<QString, int>>& stations)
    {
        for (const auto& [name, state] : stations)
            hub->add(name, state);
        frmMain& main = shownMain();
        // The start page's completion hides the list: it must be in before the list is shown.
        EXPECT_TRUE(waitFor([&] { return !main.firstActivationPending() && main.ovBrowser()->hasDocument(); }));
        main.NodeClick(main.treeNode(u"workstationstatus"_s));
        main.RefreshListView(statusDocument(stations));
        return main;
    }

    static bool enabled(frmMain& main, const char* item) { return main.menuItem(QLatin1String(item))->isEnabled(); }
    static bool buttonEnabled(frmMain& main, const char* key) { return main.toolButton(QLatin1String(key))->isEnabled(); }

    std::shared_ptr<FakeHub> hub = std::make_shared<FakeHub>();
};

TEST_F(WorkstationMenus, ARightClickPopsTheMenuUpOnceAndTheNextLeftClickDoesNot)
{
    frmMain& main = mainWithStations({{u"PC1"_s, 0}, {u"PC2"_s, 0}});
    QMenu* menu = main.menu(u"mnuWorkstation"_s);
    int popups = 0;
    QObject::connect(menu, &QMenu::aboutToShow, [&] { ++popups; });

    ASSERT_TRUE(clickRow(main.lvWsStatus(), u"PC1"_s));
    ASSERT_TRUE(clickRow(main.lvWsStatus(), u"PC1"_s, Qt::RightButton));
    EXPECT_EQ(popups, 1);
    EXPECT_TRUE(waitFor([&] { return menu->isVisible(); }, 3000));
    // The popup shows the states of the evaluation for the idle row.
    EXPECT_TRUE(enabled(main, "mnuWorkstationLogon"));
    EXPECT_FALSE(enabled(main, "mnuWorkstationSendMessage"));
    menu->hide();

    ASSERT_TRUE(clickRow(main.lvWsStatus(), u"PC2"_s));
    runFor(200);
    EXPECT_EQ(popups, 1);
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(WorkstationMenus, TheMenuAndItsMirrorButtonsFollowTheSelectionTheResetAndThePane)
{
    frmMain& main = mainWithStations({{u"PC1"_s, 2}, {u"PC2"_s, 1}});
    ASSERT_TRUE(clickRow(main.lvWsStatus(), u"PC1"_s));
    const int before = hub->lookups;
    main.UpdateWorkstationMenus();
    EXPECT_EQ(hub->lookups - before, 2);
    EXPECT_EQ(main.SelectedWorkstationCount(), 1);
    for (const char* on : {"mnuWorkstationLogon", "mnuWorkstationLogonVisitor", "mnuWorkstationLogoffAndEnable",
                           "mnuWorkstationRestart"})
        EXPECT_TRUE(enabled(main, on)) << on;
    for (const char* off : {"mnuWorkstationLogoffAndDisable", "mnuWorkstationSendMessage", "mnuWorkstationPaid"})
        EXPECT_FALSE(enabled(main, off)) << off;
    for (const auto& button : WorkstationCommandAvailability::mirrorButtons())
        EXPECT_EQ(main.toolButton(button.key)->isEnabled(), main.menuItem(button.menuItem)->isEnabled())
            << button.key.toStdString();

    ASSERT_TRUE(clickRow(main.lvWsStatus(), u"PC2"_s, Qt::LeftButton, Qt::ControlModifier));
    EXPECT_EQ(main.SelectedWorkstationCount(), 2);
    EXPECT_TRUE(enabled(main, "mnuWorkstationSendMessage"));
    EXPECT_TRUE(buttonEnabled(main, "SendMessage"));
    EXPECT_TRUE(buttonEnabled(main, "LogoffAndDisable"));

    // The reset leaves the two Logoff & items, and the visitor and message buttons, as they were.
    main.ResetWorkstationMenus();
    for (const QString& item : WorkstationCommandAvailability::itemsOffAtReset())
        EXPECT_FALSE(main.menuItem(item)->isEnabled()) << item.toStdString();
    EXPECT_TRUE(enabled(main, "mnuWorkstationLogoffAndEnable"));
    EXPECT_TRUE(enabled(main, "mnuWorkstationLogoffAndDisable"));
    EXPECT_TRUE(buttonEnabled(main, "SendMessage"));
    for (const char* key : {"Logon User", "LogoffAndEnable", "LogoffAndDisable"})
        EXPECT_FALSE(buttonEnabled(main, key)) << key;

    // Another pane: nothing applies, even with rows selected.
    main.UpdateWorkstationMenus();
    main.NodeClick(main.treeNode(u"shifts"_s));
    for (const QString& item : WorkstationCommandAvailability::menuItems())
        EXPECT_FALSE(main.menuItem(item)->isEnabled()) << item.toStdString();
    for (const auto& button : WorkstationCommandAvailability::mirrorButtons())
        EXPECT_FALSE(main.toolButton(button.key)->isEnabled()) << button.key.toStdString();
}

// The menu was built for PC05 (idle) and the selection has moved to PC02 (a
// billing customer) before the menu caught up, as a key arriving while the
// menu waits for the server can leave it. A command taken from that menu
// acts on no workstation, never on PC02; the menu is built for PC02 then,
// and the same command chosen again acts on PC02. Machine commands are seen
// in the calls the workstations get, dialog commands in the page they open.
TEST_F(WorkstationMenus, ACommandFromAMenuBuiltForAnotherRowActsOnNoRow)
{
    const auto calls = [this] { return *hub->journal; };
    const auto pageAsked = [](const QString& page) {
        return [page] {
            QStringList queries;
            for (const RecordedRequest& request : pages->requestsFor(page))
                queries << request.query;
            return queries;
        };
    };
    const struct {
        const char* item;
        std::function<QStringList()> done;
    } commands[] = {
        {"mnuWorkstationLogoffAndDisable", calls},
        {"mnuWorkstationLogoffAndEnable", calls},
        {"mnuWorkstationLogoff", calls},
        {"mnuWorkstationLogonVisitor", pageAsked(u"/ovm/OVLogonCard.asp"_s)},
        {"mnuWorkstationLogon", pageAsked(u"/ovm/OVLogonCustomer.asp"_s)},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.item);
        hub = std::make_shared<FakeHub>();
        consoleContext().serverWorkstations = hub;
        frmMain& main = mainWithStations({{u"PC02"_s, 1}, {u"PC05"_s, 0}});
        StatusListView& list = *main.lvWsStatus();
        ASSERT_TRUE(clickRow(&list, u"PC05"_s));
        ASSERT_TRUE(main.menusBuiltForChoice());
        {
            // The choice moves; the menu has not yet heard of it.
            const QSignalBlocker unheard(&list);
            ASSERT_TRUE(list.selectRow(u"PC02"_s));
        }
        ASSERT_EQ(list.choice(), QStringList({u"PC02"_s, u"PC02"_s}));
        ASSERT_FALSE(main.menusBuiltForChoice());
        hub->journal->clear();
        pages->clearRequests();
        QAction* item = main.menuItem(QLatin1String(command.item));
        // As a click on the item does, enabled or not as it was built.
        emit item->triggered(false);
        runFor(300);
        EXPECT_EQ(command.done(), QStringList());
        EXPECT_EQ(hub->stations[u"PC02"_s]->state, 1);
        EXPECT_EQ(hub->stations[u"PC05"_s]->state, 0);
        EXPECT_TRUE(main.menusBuiltForChoice());
        // Chosen again from the menu built for PC02: PC02 it is.
        emit item->triggered(false);
        EXPECT_TRUE(waitFor([&] { return !command.done().isEmpty(); }));
        for (const QString& done : command.done()) {
            EXPECT_TRUE(done.contains(u"PC02"_s)) << done.toStdString();
            EXPECT_FALSE(done.contains(u"PC05"_s)) << done.toStdString();
        }
        ConsoleWindows::destroyAll();
    }
}

// The hub reports the closed shift only after the call has returned: the
// console has ended by then, at once, and the report changes nothing more.
TEST_F(WorkstationMenus, CloseShiftConfirmedEndsTheConsoleAtOnce)
{
    frmMain& main = mainWithStations({{u"PC1"_s, 0}});
    consoleContext().shiftActive = true;
    main.menuItem(u"mnuCloseShift"_s)->trigger();
    ASSERT_TRUE(waitForRequest(u"/OVM/OVMessageBox.asp"_s));
    EXPECT_EQ(hub->journal->count(u"hub.closeShiftNow()"_s), 1);
    EXPECT_EQ(endedWith, 0);
    csControlObject().UpdateShift(false);
    EXPECT_EQ(stored(u"Settings"_s, u"MainWidth"_s), u"<none>"_s);
}

TEST_F(WorkstationMenus, NewShiftOpensTheShiftPageThenReloadsTheMainPane)
{
    frmMain& main = mainWithStations({});
    main.NodeClick(main.treeNode(u"main"_s));
    ASSERT_TRUE(waitForRequest(u"/OVM/startpage.asp"_s, 2));
    main.menuItem(u"mnuNewShift"_s)->trigger();
    ASSERT_EQ(pages->requestsFor(u"/ovm/ovNewShift.asp"_s).size(), 1);
    EXPECT_EQ(pages->requestsFor(u"/ovm/ovNewShift.asp"_s).first().query, u"action=donewshift"_s);
    EXPECT_TRUE(waitForRequest(u"/OVM/startpage.asp"_s, 3));
}

} // namespace
