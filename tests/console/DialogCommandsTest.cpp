#include "FakeWorkstationList.h"
#include "tests/support/QtPrinting.h"
#include "MainWindowTestSupport.h"

#include "common/automation/Dispatch.h"
#include "console/dialogs/frmOpenApps.h"
#include "console/dialogs/frmOrderedServices.h"
#include "console/pages/OperatorAuthorization.h"
#include "console/statuslist/StatusListView.h"
#include "console/mainwindow/MainWindowDialogHost.h"

#include <QSignalSpy>
#include <QTest>

using namespace ov;
using namespace ov::console;
using namespace ov::test;

namespace {

const QByteArray operatorHeader = operatorAuthorization(QStringLiteral("op"), QStringLiteral("pw"));

// A hub that hands out workstations recording the members called on them.
class RecordingHub : public Dispatch {
public:
    class Station : public Dispatch {
    public:
        Station(QString name, QStringList& calls) : name_(std::move(name)), calls_(calls) {}
        QString typeName() const override { return QStringLiteral("OVWorkstation"); }
        DispatchResult invoke(const QString& member, CallKind, Arguments&) override
        {
            calls_ << member + QLatin1Char(' ') + name_;
            return {};
        }
        QStringList memberNames() const override { return {}; }

    private:
        QString name_;
        QStringList& calls_;
    };

    QString typeName() const override { return QStringLiteral("OVWorkstations"); }
    DispatchResult invoke(const QString& member, CallKind, Arguments& args) override
    {
        if (member.compare(QLatin1String("Item"), Qt::CaseInsensitive) != 0)
            return DispatchResult::failure(DispatchErrors::UnknownMember, member);
        return Variant(DispatchPtr(std::make_shared<Station>(textOf(argumentAt(args, 0)), calls)));
    }
    QStringList memberNames() const override { return {QStringLiteral("Item")}; }

    QStringList calls;
};

// The main window reading a small list instead of its own: five rows, the
// second and fourth selected, the bill number in position 3 and the customer in 4.
class DialogCommandsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        main = &ConsoleWindows::main();
        consoleContext().loginEmployee = QStringLiteral("op");
        consoleContext().loginPassword = QStringLiteral("pw");
        for (const char* key : {"PC01", "PC02", "PC03", "PC04", "PC05"})
            list.rows.push_back({key, false, {{3, QStringLiteral("57")}, {4, QStringLiteral("c&9")}}});
        list.rows[1].selected = true;
        list.rows[3].selected = true;
        list.current = QStringLiteral("PC02");
        list.widths = {{QStringLiteral("State"), 1440.f}, {QStringLiteral("BillID"), 0.f}};
        ConsoleWindows::dialogHost().setWorkstationList(&list);
        consoleContext().statusFieldSettings.find(QStringLiteral("displaybillidfield"))->Position = 3;
        consoleContext().statusFieldSettings.find(QStringLiteral("displaycustomerfield"))->Position = 4;
        hub = std::make_shared<RecordingHub>();
        consoleContext().serverWorkstations = hub;
    }

    void TearDown() override
    {
        consoleContext().serverWorkstations.reset();
        MainWindowTest::TearDown();
    }

    void choose(const char* item)
    {
        QAction* action = main->menuItem(QString::fromLatin1(item));
        action->setEnabled(true);
        action->trigger();
    }

    frmMain* main = nullptr;
    FakeWorkstationList list;
    std::shared_ptr<RecordingHub> hub;
};

TEST_F(DialogCommandsTest, EachMenuCommandOpensItsDialogForTheCurrentRow)
{
    struct Row {
        const char* name;
        std::function<void(FakeWorkstationList&)> arrange;
        const char* item;
        const char* path;
        const char* query;
        bool header;
        QStringList hubCalls;
    };
    const auto asIs = [](FakeWorkstationList&) {};
    const auto currentNotSelected = [](FakeWorkstationList& l) { l.current = QStringLiteral("PC03"); };
    const Row rows[] = {
        {"edit bill", asIs, "mnuWorkstationEditBill", "/ovm/EditBill.asp", "billID=57", true, {}},
        {"edit bill, current row not selected", currentNotSelected, "mnuWorkstationEditBill", "/ovm/EditBill.asp",
         "billID=0", true, {}},
        {"edit bill, no current row", [](FakeWorkstationList& l) { l.current.clear(); }, "mnuWorkstationEditBill",
         "/ovm/EditBill.asp", "billID=0", true, {}},
        {"edit bill, a bill cell that is no number", [](FakeWorkstationList& l) { l.rows[1].cells[3] = "none"; },
         "mnuWorkstationEditBill", "/ovm/EditBill.asp", "billID=0", true, {}},
        {"add service", asIs, "mnuWorkstationService", "/ovm/OVService.asp", "bID=57&wsName=PC02&customer=c%269", true,
         {}},
        {"add service, current row not selected", currentNotSelected, "mnuWorkstationService", "/ovm/OVService.asp",
         "bID=0&wsName=&customer=", true, {}},
        {"open applications", asIs, "mnuWorkstationOpenApps", "/ovm/ovOpenApplications.asp", "wsName=PC02", false,
         {"GetOpenApplications PC02"}},
        {"open applications, current row not selected", currentNotSelected, "mnuWorkstationOpenApps",
         "/ovm/ovOpenApplications.asp", "wsName=", false, {}},
        {"send message", currentNotSelected, "mnuWorkstationSendMessage", "/ovm/OVSendMessage.asp",
         "WsNo=2&wsName1=PC02&wsName2=PC04", false, {}},
        {"status columns", asIs, "mnuWSStatusOptions", "/ovm/ovwsStatusOptions.asp", "&state=1440&BillID=0", false, {}},
    };
    const FakeWorkstationList arranged = list;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        list = arranged;
        row.arrange(list);
        pages->clearRequests();
        hub->calls.clear();
        choose(row.item);
        ASSERT_TRUE(waitForRequest(row.path));
        const RecordedRequest sent = pages->requestsFor(row.path).first();
        EXPECT_EQ(sent.query, row.query);
        EXPECT_EQ(sent.hasHeader("Authorization"), row.header);
        if (row.header) {
            EXPECT_EQ(sent.header("Authorization"), operatorHeader);
        }
        EXPECT_EQ(hub->calls, row.hubCalls);
    }
}

// After the message dialog opens, the command states are evaluated again as
// after a click on the current row.
TEST_F(DialogCommandsTest, SendMessageRunsTheItemClickHandlingForTheCurrentRow)
{
    QSignalSpy itemClicks(main->lvWsStatus(), &StatusListView::rowClicked);
    choose("mnuWorkstationSendMessage");
    ASSERT_EQ(itemClicks.size(), 1);
    EXPECT_EQ(itemClicks.first().first().toString(), "PC02");
}

TEST_F(DialogCommandsTest, TheToolbarRunsTheCommandOfEachKeyAsItsMenuItemAllows)
{
    const char* items[] = {"mnuWorkstationLogon", "mnuWorkstationLogonVisitor", "mnuWorkstationLogoffAndEnable",
                           "mnuWorkstationLogoffAndDisable", "mnuNewCustomer", "mnuWorkstationSendMessage", "mnuNewShift",
                           "mnuCloseShift", "mnuWorkstationCleanUp", "mnuWorkstationShutdown", "mnuFileClose",
                           "mnuHelpAbout"};
    // Each command's own handler is replaced by a recording one.
    QStringList ran;
    for (const char* item : items) {
        QAction* action = main->menuItem(QString::fromLatin1(item));
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        QObject::connect(action, &QAction::triggered, [&ran, item] { ran << QString::fromLatin1(item); });
    }
    struct Row {
        const char* key;
        const char* item; // the item whose Enabled state the row sets; null: none
        bool enabled;
        const char* runs; // null: nothing runs
    };
    const Row rows[] = {
        {"Logon User", "mnuWorkstationLogon", true, "mnuWorkstationLogon"},
        {"Logon User", "mnuWorkstationLogon", false, nullptr},
        {"LogonVisitor", "mnuWorkstationLogonVisitor", false, "mnuWorkstationLogonVisitor"},
        {"LogoffAndEnable", "mnuWorkstationLogoffAndEnable", true, "mnuWorkstationLogoffAndEnable"},
        {"LogoffAndEnable", "mnuWorkstationLogoffAndEnable", false, nullptr},
        {"LogoffAndDisable", "mnuWorkstationLogoffAndDisable", true, "mnuWorkstationLogoffAndDisable"},
        {"LogoffAndDisable", "mnuWorkstationLogoffAndDisable", false, nullptr},
        {"Customers", "mnuNewCustomer", false, "mnuNewCustomer"},
        {"SendMessage", "mnuWorkstationSendMessage", false, "mnuWorkstationSendMessage"},
        {"Shift", "mnuNewShift", false, "mnuNewShift"},
        {"ShiftClose", "mnuCloseShift", true, "mnuCloseShift"},
        {"ShiftClose", "mnuCloseShift", false, nullptr},
        {"CleanUp", "mnuWorkstationCleanUp", false, "mnuWorkstationCleanUp"},
        {"Shutdown", "mnuWorkstationShutdown", true, "mnuWorkstationShutdown"},
        {"Shutdown", "mnuWorkstationShutdown", false, nullptr},
        {"Exit", "mnuFileClose", false, "mnuFileClose"},
        {"About", "mnuHelpAbout", false, "mnuHelpAbout"},
        {"cleanup", "mnuWorkstationCleanUp", true, nullptr},
        {"Separator", nullptr, false, nullptr},
        {"#1", nullptr, false, nullptr},
        {"", nullptr, false, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.key) + (row.enabled ? ", item enabled" : ", item disabled"));
        if (row.item)
            main->menuItem(QString::fromLatin1(row.item))->setEnabled(row.enabled);
        ran.clear();
        main->tbToolBar_ButtonClick(QString::fromLatin1(row.key));
        EXPECT_EQ(ran, row.runs ? QStringList{QString::fromLatin1(row.runs)} : QStringList{});
    }

    // A real click on the "Clean Up" button reaches the dispatcher, its menu item disabled.
    main->menuItem(QStringLiteral("mnuWorkstationCleanUp"))->setEnabled(false);
    QAction* cleanUp = main->toolButton(QStringLiteral("CleanUp"));
    cleanUp->setVisible(true);
    ran.clear();
    QTest::mouseClick(main->tbToolBar()->widgetForAction(cleanUp), Qt::LeftButton);
    EXPECT_EQ(ran, QStringList{QStringLiteral("mnuWorkstationCleanUp")});
}

TEST_F(DialogCommandsTest, TheOrdersButtonAndBothOrderPanelsOpenTheOrderList)
{
    const QString ordersPage = QStringLiteral("/ovm/ovOrders.asp");
    const std::function<void()> opens[] = {
        [&] { main->tbToolBar_ButtonClick(QStringLiteral("Orders")); },
        [&] { QTest::mouseClick(main->statusPanel(3), Qt::LeftButton); },
        [&] { QTest::mouseClick(main->statusPanel(4), Qt::LeftButton); },
    };
    int expected = 0;
    for (const auto& open : opens) {
        open();
        ASSERT_TRUE(waitForRequest(ordersPage, ++expected));
        EXPECT_EQ(pages->requestsFor(ordersPage).last().query, "");
        EXPECT_EQ(pages->requestsFor(ordersPage).last().header("Authorization"), operatorHeader);
        EXPECT_TRUE(ConsoleWindows::orderedServices().isShown());
    }
    for (int panel : {1, 2, 5, 6})
        QTest::mouseClick(main->statusPanel(panel), Qt::LeftButton);
    runFor(300);
    EXPECT_EQ(pages->requestsFor(ordersPage).size(), expected);
}

TEST_F(DialogCommandsTest, AWorkstationWithoutOrdersHidesTheOrderList)
{
    main->tbToolBar_ButtonClick(QStringLiteral("Orders"));
    ASSERT_TRUE(waitForRequest(QStringLiteral("/ovm/ovOrders.asp"), 1));
    ASSERT_TRUE(ConsoleWindows::orderedServices().isShown());
    main->UpdateWsOrders(QStringLiteral("PC1"), 2);
    EXPECT_TRUE(ConsoleWindows::orderedServices().isShown());
    main->UpdateWsOrders(QStringLiteral("PC1"), 0);
    EXPECT_FALSE(ConsoleWindows::orderedServices().isShown());
}

} // namespace

namespace {

// A dialog closed from outside reloads the page of the right-hand pane only
// while that pane shows a page rather than the workstation list.
TEST_F(DialogCommandsTest, ClosingADialogReloadsTheRightHandPageOnlyWhileItShows)
{
    const QString startPage = QStringLiteral("/OVM/startpage.asp");
    main->NodeClick(main->treeNode(QStringLiteral("main")));
    ASSERT_TRUE(waitFor([&] { return main->ovBrowser()->hasDocument(); }));
    ASSERT_EQ(pages->requestsFor(startPage).size(), 1);
    ConsoleWindows::openApps().ShowForm(QStringLiteral("cmdClose"));
    ASSERT_TRUE(waitForRequest(startPage, 2));

    main->NodeClick(main->treeNode(QStringLiteral("workstationstatus")));
    ConsoleWindows::orderedServices().ShowForm(QStringLiteral("cmdClose"));
    runFor(300);
    EXPECT_EQ(pages->requestsFor(startPage).size(), 2);
}

} // namespace
