/*
 * Checks the main window's captions, pictures, menus, panes, splitter bars and ways out from
 * inside the process, with triggered actions and synthetic mouse events. Captions are checked by
 * passing a marking lookup through the window, so that a text which skipped the lookup stands out.
 * The pane and splitter cases are tables run through parameterised fixtures: each reads the bars'
 * places in twips, acts once and compares all that should and should not have moved. Those cases
 * wait for the window's first activation before reading anything. Settings go through the registry
 * helpers, and a case that needs a stored value writes it before the step that reads it.
 */
#include "MainWindowTestSupport.h"

#include "console/mainwindow/WindowSettingValues.h"

#include "console/about/frmAbout.h"
#include "console/mainwindow/frmMainCaptions.h"
#include "console/toolbar/ToolbarIcons.h"
#include "console/toolbar/ToolbarLayout.h"

#include <QImage>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QPointer>
#include <QApplication>
#include <QMouseEvent>
#include <QStatusBar>

using namespace ov;
using namespace ov::console;
using namespace ov::test;

namespace {

// Stands in for the caption lookup and puts the caption's number before its text, so 800 with
// "Orvane" gives "[800]Orvane". A wrong number is thus as visible as a skipped lookup.
QString marked(std::int16_t number, const QString& text)
{
    return QStringLiteral("[%1]").arg(number) + text;
}

bool isMarked(const QString& text)
{
    return text.startsWith(QLatin1Char('['));
}

// Every text of the menu bar, the menus' own titles included.
void collectMenuTexts(const QList<QAction*>& actions, QStringList& texts)
{
    // Depth first, a menu's title before its entries, so the list has the order of the menus on
    // screen. Separators carry no caption and are left out.
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        texts << action->text();
        if (QMenu* sub = action->menu())
            collectMenuTexts(sub->actions(), texts);
    }
}

TEST_F(MainWindowTest, EveryCaptionPassesTheLookupAndTheWrittenCaptionsDoNot)
{
    // The marks go onto a window local to this case and disappear with it, not onto the one
    // ConsoleWindows::main() hands out.
    frmMain window;
    applyCaptions(window, &marked);

    QStringList menuTexts;
    collectMenuTexts(window.menuBar()->actions(), menuTexts);
    const QStringList written = {QStringLiteral("Refresh "),     QStringLiteral("&Quick Logon"), QStringLiteral("Clean Up"),
                                 QStringLiteral("Properties"),   QStringLiteral("C&ustomer"),    QStringLiteral("&Bills"),
                                 QStringLiteral("<none>"),       QStringLiteral("<none>"),       QStringLiteral("Recent Bills"),
                                 QStringLiteral("Contents"),     QStringLiteral("Seach for Help on")};
    QStringList unmarked;
    for (const QString& text : menuTexts) {
        if (!isMarked(text))
            unmarked << text;
    }
    EXPECT_EQ(unmarked, written);

    EXPECT_EQ(window.windowTitle(), QStringLiteral("[800]Orvane"));
    EXPECT_EQ(window.lblMain()->text(), QStringLiteral("[801]Da Rade"));
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("lblNewCard"))->text(), QStringLiteral("[7023]Customer Tickets"));
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("lblOpenBills"))->text(), QStringLiteral("[803]Open Bills"));
    EXPECT_EQ(window.menuItem(QStringLiteral("mnuViewOptions"))->text(), QStringLiteral("[215]Options..."));
    EXPECT_EQ(window.menuItem(QStringLiteral("mnuWorkstationPaid"))->text(), QStringLiteral("[7020]Payment"));
    EXPECT_EQ(window.menuItem(QStringLiteral("mnuOpenBillsContinue"))->text(), QStringLiteral("[7018]Continue on..."));

    for (int position = 1; position <= 16; ++position) {
        QAction* button = window.toolButtonAt(position);
        SCOPED_TRACE(position);
        ASSERT_NE(button, nullptr);
        if (button->isSeparator())
            continue;
        EXPECT_TRUE(isMarked(button->toolTip())) << button->toolTip().toStdString();
        // Button 14 is the one exception: its tooltip comes from the lookup while its text is
        // written in the design.
        EXPECT_EQ(isMarked(button->text()), position != 14) << button->text().toStdString();
    }
    EXPECT_EQ(window.toolButtonAt(14)->text(), QStringLiteral("Clean Up"));
    EXPECT_EQ(window.statusPanel(1)->text(), QStringLiteral("[216]No Active Shift"));
    EXPECT_EQ(window.statusPanel(4)->text(), QStringLiteral("[331]Order Request"));
    EXPECT_EQ(window.statusPanel(3)->toolTip(), QStringLiteral("[332]View all Order Request"));
    EXPECT_EQ(window.statusPanel(3)->text(), QString());
}

// Brings an icon to one size and one pixel format, so that comparing two images compares their
// pixels and nothing else.
QImage pictureOf(const QIcon& icon)
{
    return icon.pixmap(QSize(24, 24)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Each picture of the toolbar's image list is a picture of its own, and each button shows its image's.
TEST_F(MainWindowTest, EveryToolbarButtonShowsItsOwnPicture)
{
    std::vector<QImage> pictures;
    for (const QString& key : ToolbarIcons::keys()) {
        const QImage picture = pictureOf(ToolbarIcons::icon(key));
        ASSERT_FALSE(picture.isNull()) << "no picture for " << key.toStdString();
        // Each picture is held against all those before it, which covers every pair: twelve
        // pictures make 66 comparisons.
        for (const QImage& other : pictures)
            EXPECT_NE(picture, other) << key.toStdString() << " repeats a picture";
        pictures.push_back(picture);
    }
    EXPECT_EQ(pictures.size(), 12u);

    frmMain& window = ConsoleWindows::main();
    std::vector<QImage> shown;
    for (const ToolbarButton& designed : ToolbarLayout::design()) {
        if (designed.separator)
            continue;
        SCOPED_TRACE(designed.key);
        const QImage picture = pictureOf(window.toolButtonAt(designed.position)->icon());
        ASSERT_FALSE(picture.isNull());
        // The expected picture is found by the button's image key, which is a field apart from the
        // button's own key.
        EXPECT_EQ(picture, pictureOf(ToolbarIcons::icon(QLatin1String(designed.image))));
        for (const QImage& other : shown)
            EXPECT_NE(picture, other);
        shown.push_back(picture);
    }
    // The count also keeps the case from passing on an empty design, where the loop would compare
    // nothing.
    EXPECT_EQ(shown.size(), 10u);
}

TEST_F(MainWindowTest, TheLoadedWindowShowsTheDesignedTexts)
{
    frmMain& main = ConsoleWindows::main();
    // Two entries have names that are easily confused: mnuWorkstationCleanUp reads "Close All
    // Applications", while mnuWorkstationsClean reads "Clean Up".
    const struct {
        const char* item;
        const char* text;
    } items[] = {{"mnuFile", "File"},
                 {"mnuViewOptions", "Options..."},
                 {"mnuViewReceipt", "Receipt Settings..."},
                 {"mnuViewPrepaidCardSettings", "Tickets Settings..."},
                 {"mnuWorkstationCleanUp", "Close All Applications"},
                 {"mnuWorkstationsClean", "Clean Up"},
                 {"mnuQuickLogon", "&Quick Logon"}};
    for (const auto& item : items)
        EXPECT_EQ(main.menuItem(QLatin1String(item.item))->text(), QLatin1String(item.text)) << item.item;
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Orvane"));
    EXPECT_EQ(main.toolButtonAt(14)->toolTip(), QStringLiteral("Close all applications on the workstation"));
    EXPECT_EQ(main.toolButtonAt(16)->text(), QStringLiteral("View Orders"));
    EXPECT_EQ(main.toolButtonAt(16)->toolTip(), QStringLiteral("View Orders"));
    EXPECT_EQ(main.statusPanel(1)->text(), QStringLiteral("No Active Shift"));
    EXPECT_EQ(main.statusPanel(4)->text(), QStringLiteral("Order Request"));
}

TEST_F(MainWindowTest, HiddenMenusAndItemsStayHiddenAtStart)
{
    frmMain& main = ConsoleWindows::main();
    // An action's isVisible is its own flag, not whether it is on screen, so entries of a closed
    // menu can be checked. Note that mnuCustomer starts hidden while mnuCustomers, checked below,
    // is shown.
    for (const char* name : {"mnuViewRefresh", "mnuQuickLogon", "mnuWorkstationLogoff", "mnuWorkstationEnable",
                             "mnuWorkstationDisable", "mnumnWorkstationmnProperties", "mnuCustomer", "mnuOpenBills",
                             "mnuRecentBills", "mnuHelpContents", "mnuHelpSearchForHelpOn"})
        EXPECT_FALSE(main.menuItem(QLatin1String(name))->isVisible()) << name;
    for (const char* name : {"mnuFile", "mnuView", "mnuWorkstation", "mnuCustomers", "mnuShifts", "mnuHelp", "mnuHelpAbout"})
        EXPECT_TRUE(main.menuItem(QLatin1String(name))->isVisible()) << name;
    EXPECT_TRUE(main.menuItem(QStringLiteral("mnuViewToolbar"))->isChecked());
    EXPECT_TRUE(main.menuItem(QStringLiteral("mnuViewStatusBar"))->isChecked());
}

TEST_F(MainWindowTest, TheToolbarTimerRestoresAStoredArrangementOrLeavesTheDesign)
{
    const QString designed = ToolbarLayout::toText(ToolbarLayout::designed());
    const QString customised = QStringLiteral("Shift:1,SendMessage:0");
    // A text with an empty entry or an unknown key is refused as a whole: "Shift:1,Unknown:1"
    // gives the full design, not a toolbar with Shift alone. The good text is expected in the form
    // that parsing and writing it again produces.
    const struct {
        const char* stored; // null: no value
        QString arrangement;
    } cases[] = {{nullptr, designed},
                 {"Shift:1,,SendMessage:0", designed},
                 {"Shift:1,Unknown:1", designed},
                 {"Shift:1,SendMessage:0", ToolbarLayout::toText(*ToolbarLayout::fromText(customised))}};
    // The case with no stored value must come first, since nothing here removes a value once it is
    // saved.
    for (const auto& c : cases) {
        if (c.stored)
            RegistryModule::SaveRegSetting(QStringLiteral("Toolbar"), QStringLiteral("tb"), QLatin1String(c.stored));
        frmMain& main = shownMain();
        main.RestoreToolbar();
        runFor(100); // the timer's 1 ms has passed: what it does is done
        EXPECT_EQ(ToolbarLayout::toText(main.toolbarArrangement()), c.arrangement) << (c.stored ? c.stored : "none");
        // The next case needs a new window; this one would still carry its restored arrangement.
        ConsoleWindows::destroyAll();
    }
}

TEST_F(MainWindowTest, TheOrderIndicatorBlinksWhileOrdersArePending)
{
    frmMain& main = shownMain();
    QAction* orders = main.toolButton(QStringLiteral("Orders"));
    EXPECT_TRUE(main.statusPanel(3)->isVisibleTo(&main));
    EXPECT_TRUE(main.statusPanel(4)->isVisibleTo(&main));
    EXPECT_FALSE(main.tmrOrder().isActive());
    EXPECT_FALSE(orders->isVisible());

    // Panel 3 is visible before this call, so the blinking begins by hiding it: the loop waits for
    // off, on, off, at 600 ms a step. Panel 4 and the toolbar button stay steady meanwhile.
    main.UpdateOrders(2);
    EXPECT_EQ(main.tmrOrder().interval(), 600);
    for (const bool shown : {false, true, false}) {
        EXPECT_TRUE(waitFor([&] { return main.statusPanel(3)->isVisibleTo(&main) == shown; }, 3000)) << shown;
        EXPECT_TRUE(main.statusPanel(4)->isVisibleTo(&main));
        EXPECT_TRUE(orders->isVisible());
    }

    // With no orders left both panels go away, though they were visible before the first update.
    // The end state is therefore not the start state, and panel 4 shows the difference, as panel 3
    // was already in its off phase.
    main.UpdateOrders(0);
    EXPECT_FALSE(main.tmrOrder().isActive());
    EXPECT_FALSE(main.statusPanel(3)->isVisibleTo(&main));
    EXPECT_FALSE(main.statusPanel(4)->isVisibleTo(&main));
    EXPECT_FALSE(orders->isVisible());
}

TEST_F(MainWindowTest, OnlyTheOrderPanelsOpenTheOrderList)
{
    frmMain& main = shownMain();
    int opened = 0;
    QObject::connect(&main, &frmMain::ordersRequested, [&] { ++opened; });
    for (int panel = 1; panel <= 6; ++panel) {
        // Counting per click shows which panel sent the signal and that it was sent just once; a
        // total would hide one panel opening the list twice and another not at all.
        const int before = opened;
        QTest::mouseClick(main.statusPanel(panel), Qt::LeftButton);
        EXPECT_EQ(opened - before, panel == 3 || panel == 4 ? 1 : 0) << panel;
    }
}

// One switch of a pane from the View menu. The two flags are the stored settings the window starts
// with, item is the entry triggered, and the rest is what must follow: where the lower bar goes,
// and the text then stored under the setting.
struct PaneToggleCase {
    const char* name;
    bool openBills, newCard;
    const char* item;
    enum { OnUpperBar, ThirdBelow, Unchanged } lowerBar;
    const char* setting;
    const char* stored;
};

class PaneToggles : public MainWindowTest, public testing::WithParamInterface<PaneToggleCase> {};

TEST_P(PaneToggles, MoveTheLowerBarAndStoreTheFlagAtOnce)
{
    const PaneToggleCase& c = GetParam();
    // Both flags are written before the window is shown, so that it starts with the panes of the
    // case.
    RegistryModule::SaveRegSetting(QStringLiteral("Settings"), QStringLiteral("OpenBillsVisible"), c.openBills ? QStringLiteral("True") : QStringLiteral("False"));
    RegistryModule::SaveRegSetting(QStringLiteral("Settings"), QStringLiteral("NewCardVisible"), c.newCard ? QStringLiteral("True") : QStringLiteral("False"));
    frmMain& main = shownMain();
    ASSERT_TRUE(waitFor([&] { return !main.firstActivationPending(); }, 5000));
    const float upper = main.splitter2Top();
    const float lower = main.splitter3Top();
    // The vertical bar's height serves as the column's height, turned into twips: 600 pixels at 96
    // dpi are 9000 twips, a third of which is 3000.
    const float column = main.splitterBar(1)->height() * 1440.0f / static_cast<float>(main.logicalDpiY());
    main.menuItem(QLatin1String(c.item))->trigger();
    EXPECT_EQ(main.splitter2Top(), upper);
    switch (c.lowerBar) {
    case PaneToggleCase::OnUpperBar:
        EXPECT_EQ(main.splitter3Top(), upper);
        break;
    case PaneToggleCase::ThirdBelow:
        // The bar sits on whole pixels, and at 96 dpi one pixel is 15 twips, hence the tolerance.
        EXPECT_NEAR(main.splitter3Top(), upper + column / 3, 15);
        break;
    case PaneToggleCase::Unchanged:
        EXPECT_EQ(main.splitter3Top(), lower);
        break;
    }
    // Read straight after the trigger with the window still open, so a flag stored only on
    // unloading would fail here.
    EXPECT_EQ(stored(QStringLiteral("Settings"), QLatin1String(c.setting)), QLatin1String(c.stored));
}

// Switching the tickets pane moves the lower bar only while the open bills are shown, yet its flag
// is stored either way. Each case's name becomes part of the test's name, so it must be unique and
// free of spaces.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, PaneToggles,
    testing::Values(
        PaneToggleCase{"HidingOpenBillsPutsTheLowerBarOnTheUpper", true, true, "mnuViewOpenBills", PaneToggleCase::OnUpperBar, "OpenBillsVisible", "False"},
        PaneToggleCase{"ShowingOpenBillsWithTicketsPutsItAThirdLower", false, true, "mnuViewOpenBills", PaneToggleCase::ThirdBelow, "OpenBillsVisible", "True"},
        PaneToggleCase{"ShowingOpenBillsWithoutTicketsMovesNothing", false, false, "mnuViewOpenBills", PaneToggleCase::Unchanged, "OpenBillsVisible", "True"},
        PaneToggleCase{"TicketsWithOpenBillsHiddenMovesNothing", false, true, "mnuViewNewCard", PaneToggleCase::Unchanged, "NewCardVisible", "False"},
        PaneToggleCase{"TicketsWithOpenBillsShownPutsItAThirdLower", true, false, "mnuViewNewCard", PaneToggleCase::ThirdBelow, "NewCardVisible", "True"}),
    [](const testing::TestParamInfo<PaneToggleCase>& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, TheBarSwitchesLayTheWindowOutAgain)
{
    frmMain& main = shownMain();
    ASSERT_TRUE(waitFor([&] { return !main.firstActivationPending(); }, 5000));
    QWidget* column = main.findChild<QWidget*>(QStringLiteral("pcCustom"));
    QWidget* header = main.findChild<QWidget*>(QStringLiteral("lblBack"));
    const int columnHeight = column->height();
    // Taken relative to the window, because the header's own position counts from its parent and
    // would not change if the parent moved.
    const QPoint headerAt = header->mapTo(&main, QPoint());
    main.menuItem(QStringLiteral("mnuViewStatusBar"))->trigger();
    EXPECT_TRUE(main.statusBar()->isHidden());
    // Nothing waits between the trigger and this check, so the switch must lay the window out
    // before it returns.
    EXPECT_GT(column->height(), columnHeight);
    main.menuItem(QStringLiteral("mnuViewToolbar"))->trigger();
    EXPECT_TRUE(main.tbToolBar()->isHidden());
    EXPECT_LT(header->mapTo(&main, QPoint()).y(), headerAt.y());
    main.menuItem(QStringLiteral("mnuViewToolbar"))->trigger();
    main.menuItem(QStringLiteral("mnuViewStatusBar"))->trigger();
    EXPECT_EQ(column->height(), columnHeight);
    EXPECT_EQ(header->mapTo(&main, QPoint()), headerAt);
}

// One drag of a splitter bar, where bar 1 is the vertical one, 2 the upper and 3 the lower. Zero
// and -1 are markers for places that depend on the window's size or on where the bar stood, which
// a fixed table can't hold.
struct DragCase {
    const char* name;
    int bar;
    int pointer;        // pixels from the bar's origin along its axis; 0 with no move
    bool moves;
    int indicatorTwips; // the indicator's place while held, 0 for the far side's limit
    float landsAt;      // the bar's position after the release, in twips; 0 for W - 1000, -1 where it stood
};

class SplitterDrags : public MainWindowTest, public testing::WithParamInterface<DragCase> {};

// The indicator follows the pointer within 100 twips of the window's sides; the
// release lays the window out with the indicator's place, clamped.
TEST_P(SplitterDrags, TheIndicatorStopsAtTheLimitsAndTheReleaseLaysOut)
{
    const DragCase& c = GetParam();
    frmMain& main = shownMain();
    ASSERT_TRUE(waitFor([&] { return !main.firstActivationPending(); }, 5000));
    const float before[] = {main.splitterLeft(), main.splitter2Top(), main.splitter3Top()};
    QWidget* bar = main.splitterBar(c.bar);
    QWidget* indicator = main.dragIndicator(c.bar);
    const bool vertical = c.bar == 1;
    const auto twips = [&](int pixels) { return pixels * 1440.0 / main.logicalDpiX(); };
    const float outer = static_cast<float>(twips(vertical ? main.frameGeometry().width() : main.frameGeometry().height()));
    // The central widget is a direct child of the window, so the first two terms cancel out and
    // the origin is the point just under the menu bar. Places in twips count from there, with the
    // toolbar's strip included.
    const QPoint clientOrigin = main.centralWidget()->mapTo(&main, QPoint()) - main.centralWidget()->pos() +
                                QPoint(0, main.menuBar()->height());

    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(indicator->isVisible());
    if (c.moves) {
        // Only the local position carries the drag; the global one stays at the bar's origin. The
        // left button is given as held, not as the cause of the event, as in a real move.
        QMouseEvent move(QEvent::MouseMove, vertical ? QPointF(c.pointer, 2) : QPointF(2, c.pointer), bar->mapToGlobal(QPointF()),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        const QPoint at = indicator->mapTo(&main, QPoint()) - clientOrigin;
        const float expected = c.indicatorTwips ? static_cast<float>(c.indicatorTwips) : outer - 100;
        EXPECT_NEAR(twips(vertical ? at.x() : at.y()), expected, 16);
    }
    // Released where it was pressed, not where the move ended, so the bar can land correctly only
    // by taking the indicator's place.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(indicator->isVisible());
    const float after[] = {main.splitterLeft(), main.splitter2Top(), main.splitter3Top()};
    // With bar 1, a landsAt of -1 expects before[0], 1000 expects 1000, and 0 expects 1000 twips
    // short of the frame's far side.
    const float expected = c.landsAt < 0 ? before[c.bar - 1] : (c.landsAt ? c.landsAt : outer - 1000);
    // The bars not dragged must keep their places exactly.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(after[i], i == c.bar - 1 ? expected : before[i]) << i;
}

// The indicator may go closer to the edge than the bar may land: dragged to the far left it stops
// at 100 twips, and the release puts the bar at 1000. The lower bar's case counts on 96 dpi, where
// 100 pixels are 1500 twips, and on a start at 4920, so it expects 3420.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, SplitterDrags,
    testing::Values(DragCase{"VerticalToTheFarLeft", 1, -5000, true, 100, 1000},
                    DragCase{"VerticalToTheFarRight", 1, 5000, true, 0, 0},
                    DragCase{"UpperToTheTop", 2, -5000, true, 100, 1500},
                    DragCase{"LowerAHundredPixelsUp", 3, -100, true, 4920 - 1500, 4920 - 1500},
                    DragCase{"ReleaseWithoutAMove", 1, 0, false, 0, -1}),
    [](const testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, HelpAboutIsModalAndOwnedByTheMainWindow)
{
    frmMain& main = shownMain();
    bool aboutShown = false;
    QWidget* owner = nullptr;
    // Queued before the trigger because the modal box runs its own event loop, and the trigger
    // returns only once the box is closed. The callback runs inside that loop, notes the owner and
    // sends the Escape that ends it. If no about box is active, aboutShown stays false and the
    // case fails.
    QTimer::singleShot(0, &main, [&] {
        auto* box = qobject_cast<frmAbout*>(QApplication::activeModalWidget());
        if (!box)
            return;
        aboutShown = true;
        owner = box->parentWidget();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    main.menuItem(QStringLiteral("mnuHelpAbout"))->trigger();
    EXPECT_TRUE(aboutShown);
    EXPECT_EQ(owner, &main);
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(endedWith);
}

TEST_F(MainWindowTest, FileExitUnloadsTheWindowAndEndsTheConsole)
{
    frmMain& main = shownMain();
    // Read before the exit, which unloads the window; the same width must then be found in the
    // settings as text.
    const QString column = twipsText(main.splitterLeft());
    main.menuItem(QStringLiteral("mnuFileClose"))->trigger();
    EXPECT_EQ(endedWith, 0);
    EXPECT_EQ(stored(QStringLiteral("Settings"), QStringLiteral("PaneHorizontal")), column);
}

} // namespace
