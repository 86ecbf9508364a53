/*
 * Runs the console's main window over a fake hub and checks what reaches the status list, the
 * menus, the toolbar and the status panels. Data comes in two ways: from the hub's objects when
 * the list is loaded, and from status documents and update calls passed to the window afterwards.
 * Settings and hub lie in the shared console context, and a test that wants the window to load
 * from them must put them there before it first asks for the window. The last part of the list
 * tests uses a hub that answers slowly, to see that keys pressed during a wait still lead to one
 * consistent choice.
 */
#include "FakeHubObject.h"
#include "StatusListTestSupport.h"
#include "tests/console/MainWindowTestSupport.h"

#include "common/automation/AutomationDate.h"
#include "common/automation/Currency.h"
#include "console/statuslist/StatusListView.h"
#include "console/statuslist/StatusReportView.h"
#include "console/app/SystemBeep.h"
#include "console/statuslist/WorkstationRow.h"

#include "console/app/ServerWaitInput.h"

#include <QEventLoop>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTimer>
#include <QTest>
#include <QTime>

using namespace ov;
using namespace ov::console;
using namespace ov::test;

namespace {

// Positions in the list, where 1 is the name. They must follow the order of the setting ids,
// because shownStatusFields numbers the fields from 1 in that order; cell texts take these
// numbers, model columns are one less.
constexpr int StatePosition = 2;
constexpr int BillPosition = 3;
constexpr int CustomerPosition = 4;
constexpr int LogonTimePosition = 5;
constexpr int ElapsedPosition = 6;
constexpr int PriceListPosition = 7;
constexpr int AmountPosition = 8;
constexpr int PaymentPosition = 9;
constexpr int CreditPosition = 10;
constexpr int ActiveAppPosition = 11;
constexpr int RemainingTimePosition = 12;
constexpr int RemainingAmountPosition = 13;
constexpr int PointsPosition = 14;

// The main window over a list with every column shown; the beeps are counted.
class StatusMainWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Set after the base has prepared the context and before a test asks for the window, whose
        // columns depend on it.
        console::consoleContext().statusFieldSettings = shownStatusFields();
        SystemBeep::setSound([this] { ++beeps; });
    }

    void TearDown() override
    {
        // The sound holds a pointer to this fixture, so it is taken out before the fixture goes; a
        // later beep would otherwise count into a destroyed object.
        SystemBeep::setSound({});
        // Lets go of the fake hub so that it does not stay in the shared context for the next
        // test.
        console::consoleContext().serverWorkstations.reset();
        MainWindowTest::TearDown();
    }

    // The key must name a row that is in the list, since the result of the look-up is used
    // directly.
    const WorkstationRow& row(const char* key) { return *list().rows().row(QLatin1String(key)); }
    StatusListView& list() { return *ConsoleWindows::main().lvWsStatus(); }

    // A hub whose workstations are PC1 (billing, with a bill and a customer) and PC2 (idle, no bill yet).
    static DispatchPtr hubWithTwoWorkstations()
    {
        auto customer = std::make_shared<FakeHubObject>();
        // An amount of -1 ends up as an empty cell, as the table in the load test shows.
        customer->with(QStringLiteral("RemainingAmount"), Variant(-1.0));
        auto bill = std::make_shared<FakeHubObject>();
        // Values come in the types a hub may hand over, and the list turns them into text: 75
        // minutes into "01:15", the currency 3.5 into "3.50", the double 2.0 into "2.00". The
        // remaining time of 45 stays a plain number.
        bill->with(QStringLiteral("BillId"), Variant(std::int32_t{41}))
            .with(QStringLiteral("bTime"), Variant(AutomationDate::fromTime(QTime(17, 45))))
            .with(QStringLiteral("ElapsedTime"), Variant(std::int32_t{75}))
            .with(QStringLiteral("PriceList"), Variant(QStringLiteral("Hourly")))
            .with(QStringLiteral("rTotalAmount"), Variant(*Currency::fromDouble(3.5)))
            .with(QStringLiteral("Payment"), Variant(2.0))
            .with(QStringLiteral("CreditDesc"), Variant(QStringLiteral("Unlimited")))
            .with(QStringLiteral("RemainingTime"), Variant(std::int32_t{45}))
            .with(QStringLiteral("TotalPoints"), Variant(1.25))
            .with(QStringLiteral("currCustomer"), Variant(DispatchPtr(customer)));
        auto billing = std::make_shared<FakeHubObject>();
        billing->with(QStringLiteral("wsName"), Variant(QStringLiteral("PC1")))
            .with(QStringLiteral("wsState"), Variant(std::int32_t{1}))
            .with(QStringLiteral("wsVirtual"), Variant(std::int16_t{0}))
            .with(QStringLiteral("CurrentUser"), Variant(QStringLiteral("ann")))
            .with(QStringLiteral("ActiveApp"), Variant(QStringLiteral("Solitaire")))
            .with(QStringLiteral("currBill"), Variant(DispatchPtr(bill)));
        // Has no currBill at all, so reading the bill must fail or come back empty without
        // stopping the load.
        auto idle = std::make_shared<FakeHubObject>();
        idle->with(QStringLiteral("wsName"), Variant(QStringLiteral("PC2")))
            .with(QStringLiteral("wsState"), Variant(std::int32_t{0}))
            .with(QStringLiteral("wsVirtual"), Variant(std::int16_t{-1}));
        auto hub = std::make_shared<FakeHubObject>();
        // The order of the items becomes the order of the rows.
        hub->withItems({billing, idle});
        return hub;
    }

    int beeps = 0;
};

TEST_F(StatusMainWindowTest, LoadListViewFillsEveryCellFromTheHubsObjects)
{
    consoleContext().serverWorkstations = hubWithTwoWorkstations();
    frmMain& main = ConsoleWindows::main();
    // No load is asked for here: the rows are there once the window has been obtained, which is
    // why the hub is set first.
    ASSERT_EQ(list().keysInListOrder(), (QStringList{"PC1", "PC2"}));
    const struct {
        int position;
        const char* text;
    } cells[] = {{StatePosition, "Billing"},     {BillPosition, "41"},        {CustomerPosition, "ann"},
                 {LogonTimePosition, "17:45"},   {ElapsedPosition, "01:15"},  {PriceListPosition, "Hourly"},
                 {AmountPosition, "3.50"},       {PaymentPosition, "2.00"},   {CreditPosition, "Unlimited"},
                 {ActiveAppPosition, "Solitaire"}, {RemainingTimePosition, "45"}, {RemainingAmountPosition, ""},
                 {PointsPosition, "1.25"}};
    for (const auto& cell : cells)
        EXPECT_EQ(list().cellText(QStringLiteral("PC1"), cell.position), QLatin1String(cell.text)) << cell.position;
    EXPECT_EQ(row("PC1").tooltip, QStringLiteral("Current Customer:  ann Logon Time: 17:45 "));
    // A workstation without a bill has only its state.
    EXPECT_EQ(list().cellText(QStringLiteral("PC2"), StatePosition), QStringLiteral("Idle"));
    // An idle row whose document says Virtual 0 shows picture 1 in the tests below; this
    // workstation has -1 in wsVirtual and shows 5.
    EXPECT_EQ(row("PC2").largeIcon, 5);
    EXPECT_EQ(list().cellText(QStringLiteral("PC2"), AmountPosition), QString());
    EXPECT_EQ(list().columnKeys().size(), 14);
    // The caption is asked for by an index from 0, the cell text above by a position from 1, so
    // the amount is 7 here and 8 there.
    EXPECT_EQ(list().columnCaption(AmountPosition - 1), QStringLiteral("Amount"));
    // The role may hold a vertical part too, so the mask keeps the horizontal bits alone.
    EXPECT_EQ(list().reportView()->model()->headerData(AmountPosition - 1, Qt::Horizontal, Qt::TextAlignmentRole)
                  .value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);

    main.UpdateApp(QStringLiteral("PC2"), QStringLiteral("Notepad"));
    // An update for a name that is not in the list is ignored and adds no row.
    main.UpdateApp(QStringLiteral("PC9"), QStringLiteral("Notepad"));
    EXPECT_EQ(list().cellText(QStringLiteral("PC2"), ActiveAppPosition), QStringLiteral("Notepad"));
    EXPECT_EQ(list().rowCount(), 2);
}

TEST_F(StatusMainWindowTest, TheNameColumnsDisplayDecidesItsWidthAndFullRowSelection)
{
    // With the name column at no width there is no label left to click, so the whole row has to
    // select.
    const struct {
        std::int16_t display;
        bool fullRow;
    } cases[] = {{0, true}, {1, false}};
    for (const auto& c : cases) {
        *console::consoleContext().statusFieldSettings.find(QStringLiteral("displayworkstationfield")) = {c.display, 1, 1440.0};
        frmMain& main = ConsoleWindows::main();
        // The window may exist already from the turn before, so the load is called again to make
        // it read the changed settings.
        main.LoadListView();
        // The configured 1440 twips are one inch, which is as many pixels as the screen has dots
        // per inch.
        const int expected = c.display ? main.logicalDpiX() : 0;
        EXPECT_EQ(list().reportView()->header()->sectionSize(0), expected) << c.display;
        EXPECT_EQ(list().fullRowSelect(), c.fullRow) << c.display;
    }
}

TEST_F(StatusMainWindowTest, WithTheStateHiddenTheNewRowIconsStayUntilADocumentArrives)
{
    // Has to come before the window is obtained, because the load decides by this flag whether to
    // read the state.
    console::consoleContext().statusFieldSettings.find(QStringLiteral("displaystatefield"))->Display = 0;
    consoleContext().serverWorkstations = hubWithTwoWorkstations();
    frmMain& main = ConsoleWindows::main();
    for (const char* key : {"PC1", "PC2"}) {
        // Pictures 1 and 4 are those of a new row. The hub calls PC1 billing, so a load that read
        // the state would have changed them.
        EXPECT_EQ(row(key).largeIcon, 1) << key;
        EXPECT_EQ(row(key).smallIcon, 4) << key;
        EXPECT_EQ(list().cellText(QLatin1String(key), StatePosition), QString()) << key;
    }
    // A document sets the state whatever the display flag says, picture and cell text both. PC2 is
    // not named in it and keeps its pictures.
    main.UpdateState(statusDocument({{"PC1", "1", "ann", "3.5"}}));
    EXPECT_EQ(row("PC1").largeIcon, 2);
    EXPECT_EQ(row("PC1").smallIcon, 2);
    EXPECT_EQ(list().cellText(QStringLiteral("PC1"), StatePosition), QStringLiteral("Billing"));
    EXPECT_EQ(row("PC2").smallIcon, 4);
}

// Positions and display flags as a settings page may write them: the elapsed
// time and the amount elsewhere than in the new database, some columns hidden.
TEST_F(StatusMainWindowTest, TheListViewLabelFollowsEachUpdateAtTheConfiguredPositions)
{
    // Four fields trade places, so each position is still used once: elapsed time goes from 6 to 9
    // and payment from 9 to 6, amount from 8 to 3 and bill id from 3 to 8. A label built from
    // fixed positions 6 and 8 would show the payment and the bill id instead.
    const struct {
        const char* id;
        std::int16_t display;
        std::int32_t position;
    } written[] = {{"displayelapsedtimefield", 0, 9}, {"displaypaymentfield", -1, 6},
                   {"displayamountfield", 0, 3},     {"displaybillidfield", -1, 8}};
    for (const auto& w : written)
        *console::consoleContext().statusFieldSettings.find(QLatin1String(w.id)) = {w.display, w.position, 900.0};
    frmMain& main = ConsoleWindows::main();
    list().setViewMode(2);
    main.RefreshListView(statusDocument({{"PC1", "0", "", ""}}));
    // An idle workstation without time or amount keeps the frame of the label with both values
    // empty.
    EXPECT_EQ(row("PC1").label, QStringLiteral("PC1: ET=;  AM.= "));

    // A logon: the session's first minute and its amount show at once.
    const QString billing = statusDocument({{"PC1", "1", "ann", "0.5"}})
                                .replace(QStringLiteral("<Name>PC1</Name>"),
                                         QStringLiteral("<Name>PC1</Name><ElapsedTime>1</ElapsedTime>"));
    main.UpdateState(billing);
    // Elapsed time and amount appear in the label although both columns are hidden by their
    // display flag of 0.
    EXPECT_EQ(row("PC1").label, QStringLiteral("PC1: ET=00:01;  AM.= 0.50"));

    main.UpdateTime(QStringLiteral("<UpdateTime><Workstation><Name>PC1</Name><ElapsedTime>2</ElapsedTime><Rate>Hourly</Rate>"
                                   "<Amount>1</Amount><RemainingAmount>-1</RemainingAmount><RemainingTime>-1</RemainingTime>"
                                   "<AwardedPoints>0</AwardedPoints></Workstation></UpdateTime>"));
    // A time update writes the label in its own form, with one space and "AM=", where a state
    // update writes two spaces and "AM.=". The difference is part of what is checked.
    EXPECT_EQ(row("PC1").label, QStringLiteral("PC1: ET=00:02; AM= 1.00"));

    // The report view shows the name alone, and a state update leaves it so.
    list().setViewMode(3);
    main.UpdateTime(QStringLiteral("<UpdateTime><Workstation><Name>PC1</Name><ElapsedTime>3</ElapsedTime>"
                                   "<Amount>1.5</Amount></Workstation></UpdateTime>"));
    main.UpdateState(billing);
    EXPECT_EQ(row("PC1").label, QStringLiteral("PC1"));
}

TEST_F(StatusMainWindowTest, ARebuildKeepsTheRememberedSortAndItsHeaderImage)
{
    frmMain& main = ConsoleWindows::main();
    // Key 2 is the column at position 3 and "1" means descending. Compared as text the bill ids
    // run 9, 8, 7, which puts PC2 first, then PC3, then PC1.
    main.setSortChoice({QStringLiteral("2"), QStringLiteral("1")});
    const QString document = statusDocument({{"PC1", "0", "", "1"}, {"PC2", "0", "", "2"}, {"PC3", "0", "", "3"}});
    // Column 3 holds the bill ids.
    const QString withBills = QString(document)
                                  .replace(QStringLiteral("<Name>PC1</Name>"), QStringLiteral("<Name>PC1</Name><BillID>7</BillID>"))
                                  .replace(QStringLiteral("<Name>PC2</Name>"), QStringLiteral("<Name>PC2</Name><BillID>9</BillID>"))
                                  .replace(QStringLiteral("<Name>PC3</Name>"), QStringLiteral("<Name>PC3</Name><BillID>8</BillID>"));
    // The second turn rebuilds a list that is sorted already and has its image, to show that a
    // rebuild applies the remembered direction again and does not turn it round as a header click
    // would.
    for (int rebuild = 1; rebuild <= 2; ++rebuild) {
        main.RefreshListView(withBills);
        EXPECT_EQ(list().keysInListOrder(), (QStringList{"PC2", "PC3", "PC1"})) << rebuild;
        EXPECT_EQ(list().headerImage(3), QStringLiteral("Desc")) << rebuild;
    }
    // A state update rewrites a row where it stands.
    main.UpdateState(QString(withBills).replace(QStringLiteral("<BillID>9</BillID>"), QStringLiteral("<BillID>1</BillID>")));
    EXPECT_EQ(list().keysInListOrder(), (QStringList{"PC2", "PC3", "PC1"}));
}

// Rows chosen with the keys count as rows clicked: the Workstation menu and
// its toolbar buttons follow each move of the current row and the selection.
TEST_F(StatusMainWindowTest, RowsChosenWithTheKeysSetTheMenuAndTheToolbar)
{
    consoleContext().serverWorkstations = hubWithTwoWorkstations();
    frmMain& main = ConsoleWindows::main();
    main.show();
    main.activateWindow();
    // The first activation shows the start page; the list is chosen after it.
    ASSERT_TRUE(waitFor([&] { return !main.firstActivationPending(); }));
    // Chosen as a click in the tree would do it, so that the status list is the active one before
    // the menus are checked.
    main.NodeClick(main.treeNode(QStringLiteral("workstationstatus")));
    ASSERT_EQ(main.activeList(), 2);
    QAbstractItemView* view = list().reportView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // The keys are sent to the report view, and it has to hold the focus as it would for an
    // operator.
    view->setFocus();
    const QRect first = view->visualRect(view->model()->index(0, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first.center());
    ASSERT_EQ(list().currentKey(), QStringLiteral("PC1"));
    // These read the menu and the toolbar anew at each call, because the enabled states change
    // from step to step.
    const auto logonOn = [&] { return main.menuItem(QStringLiteral("mnuWorkstationLogon"))->isEnabled(); };
    const auto editBillOn = [&] { return main.menuItem(QStringLiteral("mnuWorkstationEditBill"))->isEnabled(); };
    const auto logonButtonOn = [&] { return main.toolButton(QStringLiteral("Logon User"))->isEnabled(); };
    const struct {
        const char* step;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* current;
        bool logon;     // one idle row chosen
        bool editBill;  // one billing row chosen
        bool logoff;    // Log Off & Enable: a billing row or several
    } steps[] = {
        {"clicked PC1", Qt::Key_unknown, {}, "PC1", false, true, true},
        {"Down to PC2", Qt::Key_Down, {}, "PC2", true, false, false},
        {"Up to PC1", Qt::Key_Up, {}, "PC1", false, true, true},
        {"Shift+Down: both", Qt::Key_Down, Qt::ShiftModifier, "PC2", false, false, true},
        {"Up: PC1 alone", Qt::Key_Up, {}, "PC1", false, true, true},
        {"Down: PC2 alone", Qt::Key_Down, {}, "PC2", true, false, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        // The first step stands for the mouse click made above and sends no key.
        if (step.key != Qt::Key_unknown)
            QTest::keyClick(view, step.key, step.modifiers);
        EXPECT_EQ(list().currentKey(), QLatin1String(step.current));
        EXPECT_EQ(logonOn(), step.logon);
        EXPECT_EQ(logonButtonOn(), step.logon);
        EXPECT_EQ(editBillOn(), step.editBill);
        EXPECT_EQ(main.menuItem(QStringLiteral("mnuWorkstationLogoffAndEnable"))->isEnabled(), step.logoff);
    }
}

// A hub whose Item() waits for the server as the console's calls do: the
// events go on in a loop of their own meanwhile, and what the console's
// input guard holds is let go once the wait is over.
class SlowHub : public FakeHubObject {
public:
    DispatchResult invoke(const QString& member, CallKind kind, Arguments& arguments) override
    {
        // The flag also keeps waits from nesting: an Item call made by an event that runs inside
        // the loop is answered at once.
        if (slowMs > 0 && member.compare(QLatin1String("Item"), Qt::CaseInsensitive) == 0 && !waiting) {
            waiting = true;
            QEventLoop loop;
            QTimer::singleShot(slowMs, &loop, &QEventLoop::quit);
            // Timers and posted keys go on being handled here, so the console can be entered again
            // before this call has returned.
            loop.exec();
            // Cleared before the release because the guard asks this flag whether a wait is on;
            // input let go while it was still set could be held once more.
            waiting = false;
            if (input)
                input->release();
        }
        // The answer is taken after the wait, so it reflects the hub as it is by then.
        return FakeHubObject::invoke(member, kind, arguments);
    }

    // Zero means no wait, which lets a test build the window and choose its first row at full
    // speed.
    int slowMs = 0;
    bool waiting = false;
    // Not owned. The test that sets it must clear it before its guard goes out of scope, since the
    // hub can outlive the guard in the shared context.
    ServerWaitInput* input = nullptr;
};

// A held arrow key (a key every 20 ms) while each look-up of the menus waits
// 50 ms for the server: the highlighted rows, the current row, the menu and
// the toolbar end on one and the same row, and the menu stands for it.
TEST_F(StatusMainWindowTest, AHeldArrowKeyLeavesOneChoiceForListMenuAndToolbar)
{
    auto hub = std::make_shared<SlowHub>();
    std::vector<DispatchPtr> workstations;
    for (int i = 1; i <= 6; ++i) {
        auto workstation = std::make_shared<FakeHubObject>();
        // Odd rows billing, even rows idle.
        workstation->with(QStringLiteral("wsName"), Variant(QStringLiteral("PC%1").arg(i)))
            .with(QStringLiteral("wsState"), Variant(std::int32_t{i % 2}))
            .with(QStringLiteral("wsVirtual"), Variant(std::int16_t{0}));
        workstations.push_back(workstation);
    }
    hub->withItems(workstations);
    consoleContext().serverWorkstations = hub;
    frmMain& main = ConsoleWindows::main();
    main.show();
    main.activateWindow();
    ASSERT_TRUE(waitFor([&] { return !main.firstActivationPending(); }));
    main.NodeClick(main.treeNode(QStringLiteral("workstationstatus")));
    QAbstractItemView* view = list().reportView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    view->setFocus();
    // Row 2 counted from 0 is PC3, a start in the middle, so that Home has a way to go.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(2, 0)).center());
    ASSERT_EQ(list().currentKey(), QStringLiteral("PC3"));
    // The guard learns from the hub's flag whether a wait is on, and the hub tells the guard when
    // it is over.
    ServerWaitInput input([&] { return hub->waiting; });
    hub->input = &input;
    hub->slowMs = 50;
    // Home leads to PC1 and the four Downs to PC5. A lost key would end higher up and a doubled
    // one on PC6.
    const Qt::Key keys[] = {Qt::Key_Home, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down};
    std::size_t sent = 0;
    QTimer repeat;
    QObject::connect(&repeat, &QTimer::timeout, [&] {
        // The timer goes on firing after the last key until it is stopped, so this keeps the index
        // inside the array.
        if (sent == std::size(keys))
            return;
        // Home and the first Down are fresh presses; the Downs from index 2 on are marked as
        // repeats, as a held key sends them.
        const bool held = sent > 1;
        // Posted, not sent, so the timer returns at once and the keys queue up behind whatever the
        // console is doing. The event queue takes over the new events and deletes them.
        QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyPress, keys[sent], {}, QString(), held));
        QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyRelease, keys[sent], {}, QString(), held));
        ++sent;
    });
    repeat.start(20);
    // Keys sent, no wait running and nothing held back: the three are needed together, since
    // between two waits one of them alone can hold for a moment.
    EXPECT_TRUE(waitFor([&] { return sent == std::size(keys) && !hub->waiting && !input.holdsInput(); }));
    repeat.stop();
    // Leaves time for follow-up work that starts after the last key, with the hub still slow,
    // before the choice is read.
    runFor(400);
    hub->slowMs = 0;
    // The guard is a local of this test, so the hub must not keep its address.
    hub->input = nullptr;
    EXPECT_EQ(list().currentKey(), QStringLiteral("PC5"));
    EXPECT_EQ(list().choice(), QStringList({QStringLiteral("PC5"), QStringLiteral("PC5")}));
    EXPECT_TRUE(main.menusBuiltForChoice());
    // PC5 is billing: no logon, log off & enable on.
    EXPECT_FALSE(main.menuItem(QStringLiteral("mnuWorkstationLogon"))->isEnabled());
    EXPECT_FALSE(main.toolButton(QStringLiteral("Logon User"))->isEnabled());
    EXPECT_TRUE(main.menuItem(QStringLiteral("mnuWorkstationLogoffAndEnable"))->isEnabled());
}

TEST_F(StatusMainWindowTest, TheSmallIconViewSetsNoSort)
{
    // The window opens in the small-icon view.
    RegistryModule::SaveRegSetting(QStringLiteral("wsView"), QStringLiteral("LastView"), QStringLiteral("1"));
    frmMain& main = ConsoleWindows::main();
    // The window has taken its view by now; putting 3 back changes the stored setting and not the
    // open list, as the check below confirms.
    RegistryModule::SaveRegSetting(QStringLiteral("wsView"), QStringLiteral("LastView"), QStringLiteral("3"));
    ASSERT_EQ(list().viewMode(), 1);
    main.setSortChoice({QStringLiteral("2"), QStringLiteral("1")});
    // The rows are deliberately not in name order, so a sort by name would show as well.
    main.RefreshListView(statusDocument({{"PC1", "0", "", "1"}, {"PC3", "0", "", "3"}, {"PC2", "0", "", "2"}}));
    EXPECT_FALSE(list().isSorted());
    EXPECT_EQ(list().keysInListOrder(), (QStringList{"PC1", "PC3", "PC2"}));
    // A remembered sort choice must not leave an image on a header in this view.
    for (int column = 1; column <= list().headerCount(); ++column)
        EXPECT_EQ(list().headerImage(column), QString()) << column;
}

TEST_F(StatusMainWindowTest, EveryCountAboveZeroBeepsAndZeroTurnsTheIndicatorOff)
{
    frmMain& main = ConsoleWindows::main();
    // The beeps are a running total. A repeated count of 3 beeps again, whereas 0 and -1 add none
    // and both turn the indicator off.
    const struct {
        std::int32_t count;
        int beeps;
        bool on;
    } steps[] = {{3, 1, true}, {3, 2, true}, {0, 2, false}, {0, 2, false}, {-1, 2, false}};
    for (const auto& step : steps) {
        main.UpdateOrders(step.count);
        EXPECT_EQ(beeps, step.beeps) << step.count;
        // The test never shows the main window, so this asks whether the panel would be visible
        // within it.
        EXPECT_EQ(main.statusPanel(4)->isVisibleTo(&main), step.on) << step.count;
        EXPECT_EQ(main.toolButton(QStringLiteral("Orders"))->isVisible(), step.on) << step.count;
        EXPECT_EQ(main.tmrOrder().isActive(), step.on) << step.count;
        if (!step.on) {
            EXPECT_FALSE(main.statusPanel(3)->isVisibleTo(&main)) << step.count;
        }
    }
    EXPECT_EQ(main.tmrOrder().interval(), 600);
}

TEST_F(StatusMainWindowTest, PendingOrdersMarkTheRowsSmallIconOnly)
{
    frmMain& main = ConsoleWindows::main();
    main.RefreshListView(statusDocument({{"PC1", "0", "", "0"}}));
    // A count above zero gives small picture 9, and 0 or -1 brings back 2. Going on from 0 to 2
    // shows that the mark can return.
    const struct {
        std::int32_t count;
        int small;
    } steps[] = {{1, 9}, {0, 2}, {2, 9}, {-1, 2}};
    for (const auto& step : steps) {
        main.UpdateWsOrders(QStringLiteral("PC1"), step.count);
        EXPECT_EQ(row("PC1").smallIcon, step.small) << step.count;
        EXPECT_EQ(row("PC1").largeIcon, 1) << step.count;
    }
    // Orders for a name not in the list must not create a row.
    main.UpdateWsOrders(QStringLiteral("PC9"), 1);
    EXPECT_EQ(list().rowCount(), 1);
}

TEST_F(StatusMainWindowTest, TheShiftPanelShowsTheHubsShiftWhateverTheFlagSays)
{
    frmMain& main = ConsoleWindows::main();
    // This call takes the name as given and goes by the flag in the context: the name is shown in
    // capitals when the flag is set and left out when it is not.
    const struct {
        bool active;
        const char* name;
        const char* shown;
    } cases[] = {{true, "emp7", "Active Shift: EMP7"}, {false, "emp7", "No Active Shift"}};
    for (const auto& c : cases) {
        consoleContext().shiftActive = c.active;
        main.UpdateShiftName(QLatin1String(c.name));
        EXPECT_EQ(main.statusPanel(1)->text(), QLatin1String(c.shown));
    }
    auto hub = std::make_shared<FakeHubObject>();
    // The hub says the shift is active while both the flag in the context and the argument say it
    // is not.
    hub->with(QStringLiteral("isActiveShift"), Variant(true)).with(QStringLiteral("shiftName"), Variant(QStringLiteral("emp7")));
    consoleContext().serverWorkstations = hub;
    consoleContext().shiftActive = false;
    main.UpdateShift(false);
    // The hub's answer wins and is written back to the flag, so later calls that go by the flag
    // agree with it.
    EXPECT_TRUE(consoleContext().shiftActive);
    EXPECT_EQ(main.statusPanel(1)->text(), QStringLiteral("Active Shift: EMP7"));
    // A name that cannot be read shows the shift without one.
    consoleContext().serverWorkstations = std::make_shared<FakeHubObject>(FakeHubObject().with(QStringLiteral("isActiveShift"), Variant(true)));
    // This hub has no shiftName, so the text ends after the colon and the space, and the shift
    // still counts as active.
    main.UpdateShift(true);
    EXPECT_EQ(main.statusPanel(1)->text(), QStringLiteral("Active Shift: "));
}

} // namespace
