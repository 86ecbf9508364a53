#include "MainWindowTestSupport.h"
#include "OpeningOrders.h"

#include "console/dialogs/DialogGeometry.h"
#include "console/dialogs/frmLogin.h"
#include "console/dialogs/frmNewShift.h"
#include "console/about/AboutVersion.h"
#include "console/app/MainModule.h"
#include "console/about/frmAbout.h"
#include "console/statuslist/StatusListView.h"
#include "console/statuslist/StatusReportView.h"
#include "console/mainwindow/WindowSettingValues.h"
#include "console/app/csControlObject.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidgetItemIterator>

#include <map>

using namespace ov;
using namespace ov::console;
using namespace ov::test;

namespace {

const QString ticketsPage = QStringLiteral("/ovm/OVPrepaidCard.asp");
const QString openBillsPage = QStringLiteral("/OVM/OpenBills.asp");
const QString startPage = QStringLiteral("/OVM/startpage.asp");

TEST_F(MainWindowTest, TheFirstActivationAsksThePanesOnceWithTheOperatorsHeader)
{
    frmMain& main = shownMain();
    ASSERT_TRUE(waitForRequest(ticketsPage) && waitForRequest(openBillsPage) && waitForRequest(startPage));
    const RecordedRequest tickets = pages->requestsFor(ticketsPage).first();
    EXPECT_EQ(tickets.query, QStringLiteral("action=GenerateNew"));
    EXPECT_EQ(tickets.header("Authorization"), "Basic Og==");
    EXPECT_EQ(pages->requestsFor(openBillsPage).first().header("Authorization"), "Basic Og==");
    EXPECT_FALSE(pages->requestsFor(startPage).first().hasHeader("Authorization"));
    EXPECT_EQ(main.activeList(), 0);

    // Another window takes the focus and gives it back: nothing is asked again.
    const auto asked = [] {
        return pages->requestsFor(ticketsPage).size() + pages->requestsFor(openBillsPage).size() +
               pages->requestsFor(startPage).size();
    };
    ASSERT_EQ(asked(), 3);
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(waitFor([&] { return other.isActiveWindow(); }));
    main.activateWindow();
    ASSERT_TRUE(waitFor([&] { return main.isActiveWindow(); }));
    runFor(500);
    EXPECT_EQ(asked(), 3);
}

// A value the unload stores as the window had it (a first start sizes itself to its contents).
const char* const placed = "<placed>";

struct SettingsCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> settings; // section Settings
    // Where the window stands: left, top, outer width and height; none for a
    // first start, which opens with the whole toolbar on the screen.
    std::optional<QRect> placeTwips;
    bool minimiseBeforeClose;
    bool newCardShown;
    // What the unload leaves in section Settings; "<none>" when not written.
    std::vector<std::pair<const char*, const char*>> storedAfter;
};

class MainWindowSettings : public MainWindowTest, public testing::WithParamInterface<SettingsCase> {};

TEST_P(MainWindowSettings, LoadReadsAndUnloadStoresTheWindowValues)
{
    const SettingsCase& c = GetParam();
    for (const auto& [key, value] : c.settings)
        RegistryModule::SaveRegSetting(QStringLiteral("Settings"), QLatin1String(key), QLatin1String(value));
    frmMain& main = shownMain();
    const auto px = [&](int twips) { return twipsToPixels(twips, main.logicalDpiX()); };
    if (c.placeTwips) {
        EXPECT_EQ(main.frameGeometry(), QRect(px(c.placeTwips->x()), px(c.placeTwips->y()), px(c.placeTwips->width()),
                                              px(c.placeTwips->height())));
    } else {
        EXPECT_TRUE(main.screen()->availableGeometry().contains(main.frameGeometry()));
        EXPECT_GE(main.frameGeometry().width(), px(6500));
        EXPECT_GE(main.splitterLeft(), 2520);
    }
    const std::map<QString, QString> windowValues{
        {QStringLiteral("MainLeft"), QString::number(main.leftTwips())},
        {QStringLiteral("MainTop"), QString::number(main.topTwips())},
        {QStringLiteral("MainWidth"), QString::number(main.widthTwips())},
        {QStringLiteral("MainHeight"), QString::number(main.heightTwips())},
        {QStringLiteral("PaneHorizontal"), twipsText(main.splitterLeft())}};
    EXPECT_EQ(main.pcNewCard()->isVisible(), c.newCardShown);
    EXPECT_EQ(main.mnuViewNewCard()->isChecked(), c.newCardShown);
    EXPECT_TRUE(main.pcOpenBills()->isVisible());
    EXPECT_TRUE(main.mnuViewOpenBills()->isChecked());
    EXPECT_TRUE(main.mnuListViewMode(3)->isChecked());
    EXPECT_EQ(main.lvWsStatus()->viewMode(), 3);
    // The tickets page is asked for whether its pane shows or not.
    ASSERT_TRUE(waitForRequest(ticketsPage));

    if (c.minimiseBeforeClose) {
        main.showMinimized();
        ASSERT_TRUE(waitFor([&] { return main.isMinimized(); }));
    }
    main.close();
    EXPECT_EQ(endedWith, 0);
    for (const auto& [key, value] : c.storedAfter) {
        const QString wanted = value == placed ? windowValues.at(QLatin1String(key)) : QLatin1String(value);
        EXPECT_EQ(stored(QStringLiteral("Settings"), QLatin1String(key)), wanted) << key;
    }
    EXPECT_EQ(stored(QStringLiteral("wsView"), QStringLiteral("LastView")), QStringLiteral("3"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, MainWindowSettings,
    testing::Values(
        SettingsCase{"FirstRun",
                     {},
                     std::nullopt,
                     false,
                     true,
                     {{"MainLeft", placed}, {"MainTop", placed}, {"MainWidth", placed}, {"MainHeight", placed},
                      {"PaneHorizontal", placed}, {"PaneVertical2", "2880"}, {"PaneVertical3", "4920"},
                      {"NewCardVisible", "True"}, {"OpenBillsVisible", "True"}}},
        SettingsCase{"StoredPlace", {{"MainLeft", "1500"}, {"MainWidth", "7200"}, {"PaneHorizontal", "3000"}},
                     QRect(1500, 1000, 7200, 6500), false,
                     true, {{"MainLeft", "1500"}, {"MainWidth", "7200"}, {"PaneHorizontal", "3000"}}},
        SettingsCase{"TicketsPaneOff", {{"NewCardVisible", "False"}}, std::nullopt, false, false,
                     {{"NewCardVisible", "False"}}},
        SettingsCase{"UnreadableSizeKeepsTheWindowsOwn", {{"MainHeight", "tall"}}, QRect(1000, 1000, 6500, 6500), false,
                     true, {{"MainHeight", "6500"}}},
        SettingsCase{"TicketsPaneFlagNotABoolean", {{"NewCardVisible", "abc"}}, std::nullopt, false, false,
                     {{"NewCardVisible", "False"}}},
        SettingsCase{"MinimisedClose",
                     {},
                     std::nullopt,
                     true,
                     true,
                     {{"MainLeft", "<none>"}, {"MainWidth", "<none>"}, {"PaneHorizontal", "<none>"},
                      {"NewCardVisible", "<none>"}, {"OpenBillsVisible", "<none>"}}}),
    [](const testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, TheWindowIsNeverSmallerThan3000By2000Twips)
{
    frmMain& main = shownMain();
    main.resize(10, 10);
    const qreal dpi = main.logicalDpiX();
    EXPECT_GE(main.width(), static_cast<int>(3000 * dpi / 1440));
    EXPECT_GE(main.height(), static_cast<int>(2000 * dpi / 1440));
}

// A right click on the toolbar and the Menu key in the status list show no
// menu: the bars have none of their own (and no internal name shows).
TEST_F(MainWindowTest, TheBarsShowNoMenuOfTheirOwn)
{
    frmMain& main = shownMain();
    auto* bar = main.findChild<QToolBar*>(QStringLiteral("tbToolBar"));
    ASSERT_NE(bar, nullptr);
    const QPoint onBar = bar->rect().bottomRight() - QPoint(4, 4);
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, onBar, bar->mapToGlobal(onBar));
    QApplication::sendEvent(bar, &rightClick);
    QWidget* list = main.lvWsStatus()->reportView();
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(4, 4), list->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(list, &menuKey);
    runFor(200);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    for (QMenu* shown : main.findChildren<QMenu*>())
        EXPECT_FALSE(shown->isVisible()) << shown->objectName().toStdString();
}

struct NodeCase {
    const char* key;
    int activeList;
    const char* path; // null: no page
    bool authorized;
};

TEST_F(MainWindowTest, ANodeClickShowsItsViewAndAsksItsPage)
{
    frmMain& main = shownMain();
    ASSERT_TRUE(waitForRequest(startPage));
    auto* other = new QTreeWidgetItem(main.treeNode(QStringLiteral("main")));
    other->setData(0, Qt::UserRole, QStringLiteral("elsewhere"));
    const NodeCase cases[] = {{"recentbills", 1, "/OVM/OvRecentBills.asp", true},
                              {"shifts", 3, "/OVM/OVShifts.asp", true},
                              {"customers", 4, "/OVM/OVCustomers.asp", true},
                              {"main", 0, "/OVM/startpage.asp", false},
                              {"workstationstatus", 2, nullptr, false},
                              {"elsewhere", 2, nullptr, false}};
    for (const NodeCase& c : cases) {
        pages->clearRequests();
        QTreeWidgetItem* node = main.treeNode(QLatin1String(c.key));
        main.NodeClick(node);
        EXPECT_EQ(main.activeList(), c.activeList) << c.key;
        EXPECT_EQ(main.lblMain()->text(), node->text(0)) << c.key;
        EXPECT_EQ(main.tvTreeView()->currentItem(), node) << c.key;
        EXPECT_EQ(main.ovBrowser()->isVisible(), c.path != nullptr) << c.key;
        EXPECT_EQ(main.lvWsStatus()->isVisible(), c.path == nullptr) << c.key;
        if (!c.path) {
            runFor(200);
            for (const NodeCase& page : cases) {
                if (page.path) {
                    EXPECT_TRUE(pages->requestsFor(QLatin1String(page.path)).isEmpty()) << c.key << " asked " << page.path;
                }
            }
            continue;
        }
        ASSERT_TRUE(waitForRequest(QLatin1String(c.path))) << c.key;
        EXPECT_EQ(pages->requestsFor(QLatin1String(c.path)).first().hasHeader("Authorization"), c.authorized) << c.key;
    }
    // A page that completes while the list shows hides the list.
    main.NodeClick(main.treeNode(QStringLiteral("workstationstatus")));
    main.ShowStartUpPage();
    EXPECT_TRUE(waitFor([&] { return !main.lvWsStatus()->isVisible(); }));
}

// The keys move through the tree and each node they reach shows its view,
// as a click would; the highlight is on the view shown and the keys stay in
// the tree. Enter on the node shown opens its page again.
TEST_F(MainWindowTest, TheTreeSwitchesViewsFromTheKeyboard)
{
    frmMain& main = shownMain();
    ASSERT_TRUE(waitForRequest(startPage));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QTreeWidget* tree = main.tvTreeView();
    tree->setFocus();
    tree->setCurrentItem(main.treeNode(QStringLiteral("main")));
    const struct {
        Qt::Key key;
        const char* node;
        int activeList;
        const char* path; // the page asked for; null: the list shows
    } steps[] = {
        {Qt::Key_Down, "workstationstatus", 2, nullptr},
        {Qt::Key_Down, "recentbills", 1, "/OVM/OvRecentBills.asp"},
        {Qt::Key_Down, "shifts", 3, "/OVM/OVShifts.asp"},
        {Qt::Key_Down, "customers", 4, "/OVM/OVCustomers.asp"},
        {Qt::Key_Return, "customers", 4, "/OVM/OVCustomers.asp"},
        {Qt::Key_Home, "main", 0, "/OVM/startpage.asp"},
        {Qt::Key_End, "customers", 4, "/OVM/OVCustomers.asp"},
        {Qt::Key_Up, "shifts", 3, "/OVM/OVShifts.asp"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.node);
        pages->clearRequests();
        QTest::keyClick(tree, step.key);
        QTreeWidgetItem* node = main.treeNode(QLatin1String(step.node));
        EXPECT_EQ(tree->currentItem(), node);
        EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{node});
        EXPECT_EQ(main.activeList(), step.activeList);
        EXPECT_EQ(main.lblMain()->text(), node->text(0));
        EXPECT_EQ(main.lvWsStatus()->isVisible(), step.path == nullptr);
        EXPECT_EQ(main.ovBrowser()->isVisible(), step.path != nullptr);
        EXPECT_EQ(main.focusWidget(), tree);
        if (step.path) {
            EXPECT_TRUE(waitForRequest(QLatin1String(step.path)));
        }
    }
}

// The header title takes the width of each node's text, a longer one after a shorter one too.
TEST_F(MainWindowTest, TheHeaderTitleShowsEachNodesTextWhole)
{
    frmMain& main = shownMain();
    for (const char* key : {"main", "workstationstatus", "recentbills", "main", "shifts", "workstationstatus"}) {
        main.NodeClick(main.treeNode(QLatin1String(key)));
        const QLabel* title = main.lblMain();
        ASSERT_EQ(title->text(), main.treeNode(QLatin1String(key))->text(0));
        EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text())) << key;
        EXPECT_GE(title->width(), title->sizeHint().width()) << key;
        EXPECT_GE(title->height(), title->sizeHint().height()) << key;
    }
}

TEST_F(MainWindowTest, TheTreeStaysOpen)
{
    frmMain& main = ConsoleWindows::main();
    QTreeWidgetItem* root = main.treeNode(QStringLiteral("main"));
    ASSERT_EQ(root->childCount(), 4);
    root->setExpanded(false);
    EXPECT_TRUE(root->isExpanded());
}

TEST_F(MainWindowTest, AStatusColumnGoesWhereItsPositionSaysOrNowhere)
{
    StatusListView* list = ConsoleWindows::main().lvWsStatus();
    list->clearColumns();
    list->addColumn(1, QStringLiteral("Name"), QStringLiteral("Workstation"), 80, 0);
    const struct {
        std::int16_t display;
        std::int32_t position;
        const char* key;
        bool added;
    } steps[] = {{1, 0, "State", false},        {1, 3, "State", false}, {1, 2, "Name", false},
                 {0, 2, "BillID", true},        {1, 3, "Customer", true}, {1, 2, "Amount", true}};
    for (const auto& step : steps) {
        StatusFieldSetting setting{step.display, step.position, 1440};
        QString key = QLatin1String(step.key);
        const qsizetype before = list->columnKeys().size();
        MainModule::AddStatusColumn(setting, key, 2515, 1440, 0);
        EXPECT_EQ(list->columnKeys().size(), before + (step.added ? 1 : 0)) << step.key << " at " << step.position;
    }
    EXPECT_EQ(list->columnKeys(), (QStringList{"Name", "Amount", "BillID", "Customer"}));
    // The hidden column keeps its place with width 0; captions are the keys.
    EXPECT_EQ(list->reportView()->header()->sectionSize(list->columnOf("BillID")), 0);
    EXPECT_GT(list->reportView()->header()->sectionSize(list->columnOf("Customer")), 0);
    EXPECT_EQ(list->columnCaption(list->columnOf("Customer")), QStringLiteral("Customer"));
}

TEST_F(MainWindowTest, CallbacksReachTheMainWindowByTheMemberNamesTheServerUses)
{
    auto control = std::make_shared<csControlObject>();
    EXPECT_EQ(ConsoleWindows::existingMain(), nullptr);
    const QString document = QStringLiteral(
        "<WorkstationsStatus><Workstation><Name>PC07</Name></Workstation><Workstation><Name>PC08</Name></Workstation>"
        "</WorkstationsStatus>");
    ASSERT_TRUE(control->call(QStringLiteral("NewConnect"), {Variant(QStringLiteral("PC07")), Variant(document)}).ok());
    // The first callback loads the main window without showing it.
    frmMain* main = ConsoleWindows::existingMain();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isLoaded());
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(main->statusPanel(2)->text(), QStringLiteral("The Workstation: PC07 is connected!"));
    EXPECT_EQ(main->lvWsStatus()->rowCount(), 2);

    const QString remaining =
        QStringLiteral("<WorkstationsStatus><Workstation><Name>PC08</Name></Workstation></WorkstationsStatus>");
    ASSERT_TRUE(control->call(QStringLiteral("wsDisconnect"), {Variant(QStringLiteral("PC07")), Variant(remaining)}).ok());
    EXPECT_EQ(main->statusPanel(2)->text(), QStringLiteral("The Workstation: PC07 is disconnected!"));
    EXPECT_EQ(main->lvWsStatus()->rowCount(), 1);
    EXPECT_FALSE(main->lvWsStatus()->hasRow(QStringLiteral("PC07")));

    control->let(QStringLiteral("csName"), Variant(QStringLiteral("3")));
    EXPECT_EQ(textOf(control->get(QStringLiteral("csName")).value()), QStringLiteral("3"));
    ASSERT_TRUE(control->call(QStringLiteral("UpdateOrders"), {Variant(std::int32_t{2})}).ok());
    EXPECT_TRUE(main->statusPanel(4)->isVisibleTo(main));
    EXPECT_TRUE(main->toolButton(QStringLiteral("Orders"))->isVisible());
    ASSERT_TRUE(control->call(QStringLiteral("updatestate"), {Variant(QStringLiteral("<WorkstationsStatus/>")), Variant(std::int16_t{0})}).ok());
    ASSERT_TRUE(control->call(QStringLiteral("UpdateShift"), {Variant(true)}).ok());
    EXPECT_TRUE(consoleContext().shiftActive);
    EXPECT_FALSE(endedWith);
}

TEST_F(MainWindowTest, AShiftThatClosesUnderTheConsoleEndsItAfterStoringTheWindow)
{
    auto control = std::make_shared<csControlObject>();
    consoleContext().shiftActive = true;
    const int width = shownMain().widthTwips();
    ASSERT_TRUE(control->call(QStringLiteral("UpdateShift"), {Variant(false)}).ok());
    EXPECT_EQ(endedWith, 0);
    EXPECT_EQ(stored(QStringLiteral("Settings"), QStringLiteral("MainWidth")), QString::number(width));
}

// A fault of the running server: the box does not wait for the operator, and
// the status bar keeps the text once the box is closed.
TEST_F(MainWindowTest, AServerAlertShowsItsTextWithoutWaiting)
{
    auto control = std::make_shared<csControlObject>();
    frmMain& main = shownMain();
    const QString text = QStringLiteral("The database file /x/ov2004.mdb is gone (deleted or renamed)");
    ASSERT_TRUE(control->call(QStringLiteral("ServerAlert"), {Variant(text)}).ok());
    auto* box = main.findChild<QMessageBox*>(QStringLiteral("msgServerAlert"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), text);
    EXPECT_EQ(main.statusPanel(2)->text(), text);
    EXPECT_FALSE(control->serverGone());
    ASSERT_TRUE(control->call(QStringLiteral("UpdateShift"), {Variant(true)}).ok()) << "reports go on meanwhile";
    box->close();
}

TEST_F(MainWindowTest, FromTheServersEndOnEveryReportIsIgnored)
{
    auto control = std::make_shared<csControlObject>();
    frmMain& main = shownMain();
    // The operator reads the box and presses OK.
    QTimer::singleShot(300, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    control->serverLost();
    EXPECT_EQ(endedWith, 0);
    consoleContext().shiftActive = true;
    endedWith.reset();
    control->UpdateShift(false);
    control->NewConnect(QStringLiteral("PC09"), QStringLiteral("<WorkstationsStatus/>"));
    control->ServerDown();
    EXPECT_FALSE(endedWith);
    EXPECT_EQ(main.statusPanel(2)->text(), QString());
}

} // namespace

namespace {

TEST_F(MainWindowTest, TheAboutBoxShowsTheVersionAndClosesByOkReturnOrEsc)
{
    frmMain& main = shownMain();
    const QRect before = main.geometry();
    const std::function<void(frmAbout&)> closers[] = {
        [](frmAbout& box) { box.cmdOK()->click(); },
        [](frmAbout& box) { QTest::keyClick(&box, Qt::Key_Return); },
        [](frmAbout& box) { QTest::keyClick(&box, Qt::Key_Escape); }};
    for (const auto& close : closers) {
        QPointer<frmAbout> box = new frmAbout(&main);
        box->open();
        ASSERT_TRUE(waitFor([&] { return box->isVisible(); }));
        EXPECT_EQ(box->windowTitle(), QStringLiteral("About Orvane"));
        EXPECT_EQ(box->lblName()->text(), QStringLiteral("Orvane Management Console"));
        EXPECT_EQ(box->lblVersion()->text(), aboutVersionLine(OV_VERSION_MAJOR, OV_VERSION_MINOR, OV_VERSION_PATCH));
        close(*box);
        EXPECT_TRUE(waitFor([&] { return box.isNull(); }));
    }
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(main.geometry(), before);
    EXPECT_FALSE(endedWith);
}

} // namespace

namespace {

QString bodyOf(PageView* view)
{
    const QVariant body = evaluate(view, QStringLiteral("document.body ? document.body.innerHTML : ''"));
    return body.isValid() ? body.toString() : QStringLiteral("<unread>");
}

TEST_F(MainWindowTest, ThePageShownGoesBlankWhileTheNextOneLoads)
{
    frmMain& main = shownMain();
    ASSERT_TRUE(waitFor([&] { return main.ovBrowser()->hasDocument(); }));
    ASSERT_TRUE(bodyOf(main.ovBrowser()).contains(QStringLiteral("Start page")));
    const QString shifts = QStringLiteral("/OVM/OVShifts.asp");
    pages->hold(shifts);
    main.NodeClick(main.treeNode(QStringLiteral("shifts")));
    ASSERT_TRUE(waitForRequest(shifts));
    EXPECT_EQ(bodyOf(main.ovBrowser()).trimmed(), QString());
    pages->release(shifts);
}

// The operator clicks one page's node and soon after another one, on a busy
// machine: whatever the first page brings and whenever, the main pane ends
// on the second page, asked for once, and never on the browser's error page
// for the first.
TEST_F(MainWindowTest, TheLastNodesPageShowsWhateverTheOneBeforeBrings)
{
    frmMain& main = shownMain();
    ASSERT_TRUE(waitFor([&] { return main.ovBrowser()->hasDocument(); }));
    const OpeningPages panePages{*pages, "/OVM/OVShifts.asp", "/OVM/OvRecentBills.asp"};
    holdEveryOrder(
        main.ovBrowser(), panePages, [&] { main.NodeClick(main.treeNode(QStringLiteral("shifts"))); },
        [&] { main.NodeClick(main.treeNode(QStringLiteral("recentbills"))); }, [] { return false; });
    EXPECT_EQ(main.activeList(), 1);
    pages->clearBody(panePages.firstPath);
    pages->clearBody(panePages.lastPath);
}

// The main pane is reloaded (as a payment's success or the end of a dialog
// reloads it) at every moment of a node's page still on its way: the pane
// ends on the node's page as the server made it after the reload was asked,
// never on the page before, and no page is asked for more than once over.
TEST_F(MainWindowTest, AReloadWhileANodesPageIsOnItsWayBringsOnlyThatPage)
{
    frmMain& main = shownMain();
    ASSERT_TRUE(waitFor([&] { return main.ovBrowser()->hasDocument(); }));
    const OpeningPages panePages{*pages, "/OVM/OVShifts.asp", "/OVM/OvRecentBills.asp"};
    holdEveryReloadMoment(
        main.ovBrowser(), panePages, [&] { main.NodeClick(main.treeNode(QStringLiteral("shifts"))); },
        [&] { main.NodeClick(main.treeNode(QStringLiteral("recentbills"))); }, [&] { main.ovBrowser()->reload(); });
    EXPECT_EQ(main.activeList(), 1);
    pages->clearBody(panePages.firstPath);
    pages->clearBody(panePages.lastPath);
}

} // namespace

namespace {

struct StartDialogCase {
    const char* name;
    bool login;           // frmLogin, else frmNewShift
    const char* command;  // ShowForm's
    const char* pageBody; // the page's marker and command
    bool logonOK;
    bool loadedAfter; // hidden (still loaded) or unloaded
    const char* query;
};

class StartDialogs : public MainWindowTest, public testing::WithParamInterface<StartDialogCase> {};

TEST_P(StartDialogs, ThePageDecidesTheOutcomeAndHowTheDialogCloses)
{
    const StartDialogCase& c = GetParam();
    const QString path = c.login ? QStringLiteral("/ovm/ovLogonEmp.asp") : QStringLiteral("/ovm/ovNewShift.asp");
    pages->setBody(path, QByteArray(c.pageBody));
    consoleContext().logonOK = !c.logonOK;
    PageDialog* dialog = nullptr;
    if (c.login) {
        ConsoleWindows::login().ShowForm(QLatin1String(c.command));
        dialog = &ConsoleWindows::login();
    } else {
        ConsoleWindows::newShift().ShowForm(QLatin1String(c.command));
        dialog = &ConsoleWindows::newShift();
    }
    EXPECT_EQ(consoleContext().logonOK, c.logonOK);
    EXPECT_FALSE(dialog->isShown());
    EXPECT_EQ(dialog->isLoaded(), c.loadedAfter);
    ASSERT_EQ(pages->requestsFor(path).size(), 1);
    EXPECT_EQ(pages->requestsFor(path).first().query, QLatin1String(c.query));
    EXPECT_FALSE(pages->requestsFor(path).first().hasHeader("Authorization"));
    pages->setBody(path, consoleFixturePage(path.mid(5)));
}

const char* const success = R"(<html id="ovInstance"><body id="cmdSuccess">ok</body></html>)";
const char* const closing = R"(<html id="ovInstance"><body id="cmdClose">closed</body></html>)";
const char* const cancelling = R"(<html id="ovInstance"><body id="cmdCancel">cancelled</body></html>)";

INSTANTIATE_TEST_SUITE_P(
    Table, StartDialogs,
    testing::Values(StartDialogCase{"LogonSucceedsAndHides", true, "LogonEmp", success, true, true, ""},
                    StartDialogCase{"LogonClosedHides", true, "LogonEmp", closing, false, true, ""},
                    StartDialogCase{"StartShiftSucceedsAndUnloads", false, "StartShift", success, true, false, ""},
                    StartDialogCase{"NewShiftAsksToOpenTheShift", false, "NewShift", success, true, false,
                                    "action=donewshift"},
                    StartDialogCase{"StartShiftCancelledUnloads", false, "StartShift", cancelling, false, false, ""}),
    [](const testing::TestParamInfo<StartDialogCase>& info) { return std::string(info.param.name); });

} // namespace
