/*
 * Checks the arithmetic that places the main window's splitter bars and panes, without opening a
 * window. Each row takes a fresh design frame, changes what it is about, passes it with three
 * wanted bar positions to SizeControls and compares the corrected positions and the pane sizes
 * that follow from them. A second table covers the limits of the indicator shown during a drag.
 */
#include "console/mainwindow/SizeControls.h"

#include <gtest/gtest.h>

using namespace ov::console;

namespace {

// 6500 by 6500 twips with a 5700 client area, a 420 toolbar and a 300 status bar:
// the vertical bar runs from 835 to 5370, the tree and the main pane start at 855.
LayoutFrame designFrame()
{
    // The pane and bar visibility flags and splitterHeight keep their LayoutFrame defaults, which
    // the rows rely on unless they change them. The column ends at 5370 because 5700 less the 300
    // status bar leaves 5400, and 30 more stay free.
    LayoutFrame frame;
    frame.outerWidth = 6500;
    frame.outerHeight = 6500;
    frame.clientHeight = 5700;
    frame.toolBarHeight = 420;
    frame.statusBarHeight = 300;
    frame.lblMainWidth = 900;
    frame.lblMainHeight = 270;
    return frame;
}

} // namespace

TEST(SizeControls, BarPositionsAndPlacesFollowTheLayoutRules)
{
    // Heights follow from the corrected bars, not the wanted ones: the tree is y2 - 855, so 2880
    // gives 2025, and an upper bar raised from 1200 to 1500 gives 645. The main pane is 5370 - 855
    // = 4515. In the row with outer height 2500 the limit H - 1500 = 1000 wins over the minimum of
    // 1500. The re-spread puts the bars at a fifth and three fifths of the last bar height: 9000
    // gives 1800 and 5400, and 5400 lies below the column's end at 5370, so the tickets pane
    // cannot be placed.
    const struct {
        const char* name;
        void (*change)(LayoutFrame&);
        float x, y2, y3;
        float newX, newY2, newY3;
        float headerTop, treeHeight, mainHeight;
        bool newCardPlaced;
    } cases[] = {
        {"design positions stay", [](LayoutFrame&) {}, 2520, 2880, 4920, 2520, 2880, 4920, 480, 2025, 4515, true},
        {"vertical bar at 500", [](LayoutFrame&) {}, 500, 2880, 4920, 1000, 2880, 4920, 480, 2025, 4515, true},
        {"vertical bar at W - 400", [](LayoutFrame&) {}, 6100, 2880, 4920, 5500, 2880, 4920, 480, 2025, 4515, true},
        {"upper bar at 1200", [](LayoutFrame&) {}, 2520, 1200, 4920, 2520, 1500, 4920, 480, 645, 4515, true},
        {"outer height 2500: H - 1500 applied second",
         [](LayoutFrame& f) {
             f.outerHeight = 2500;
             f.clientHeight = 1700;
         },
         2520, 2880, 4920, 2520, 1000, 4920, 480, 145, 515, false},
        {"lower above upper re-spreads, then y2 clamps", [](LayoutFrame&) {}, 2520, 3000, 2000, 2520, 1500, 2871,
         480, 645, 4515, true},
        {"re-spread from the last bar height", [](LayoutFrame& f) { f.splitterHeight = 9000; }, 2520, 3000, 2000,
         2520, 1800, 5400, 480, 945, 4515, false},
        {"open bills hidden: lower above upper stays", [](LayoutFrame& f) { f.openBillsVisible = false; }, 2520,
         3000, 2000, 2520, 3000, 2000, 480, 1145, 4515, true},
        {"tickets hidden: lower above upper stays", [](LayoutFrame& f) { f.newCardVisible = false; }, 2520, 3000,
         2000, 2520, 3000, 2000, 480, 2145, 4515, true},
        {"open bills hidden: tree down to the lower bar", [](LayoutFrame& f) { f.openBillsVisible = false; }, 2520,
         2880, 4920, 2520, 2880, 4920, 480, 4065, 4515, true},
        {"both panes hidden: tree down to the column's end",
         [](LayoutFrame& f) {
             f.openBillsVisible = false;
             f.newCardVisible = false;
         },
         2520, 2880, 4920, 2520, 2880, 4920, 480, 4515, 4515, true},
        {"status bar off lengthens the column", [](LayoutFrame& f) { f.statusBarVisible = false; }, 2520, 2880,
         4920, 2520, 2880, 4920, 480, 2025, 4815, true},
        {"toolbar off: header 60 below the client top", [](LayoutFrame& f) { f.toolBarVisible = false; }, 2520, 2880,
         4920, 2520, 2880, 4920, 60, 2445, 4935, true},
        {"lower bar below the column: tickets pane refused", [](LayoutFrame&) {}, 2520, 2880, 6000, 2520, 2880,
         6000, 480, 2025, 4515, false},
    };
    for (const auto& c : cases) {
        LayoutFrame frame = designFrame();
        c.change(frame);
        const MainLayout layout = SizeControls(frame, c.x, c.y2, c.y3);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layout.x, c.newX);
        EXPECT_EQ(layout.y2, c.newY2);
        EXPECT_EQ(layout.y3, c.newY3);
        EXPECT_EQ(layout.lblBack.top, c.headerTop);
        EXPECT_EQ(layout.pcTreeView.height, c.treeHeight);
        EXPECT_EQ(layout.pcCustom.height, c.mainHeight);
        EXPECT_EQ(layout.pcNewCard.placeable(), c.newCardPlaced);
        // The bar images must sit exactly at the corrected positions, or the operator would grab a
        // bar away from the edge of its panes.
        EXPECT_EQ(layout.imgSplitter2.top, c.newY2);
        EXPECT_EQ(layout.imgSplitter3.top, c.newY3);
        EXPECT_EQ(layout.imgSplitter.left, c.newX);
    }
}

TEST(SizeControls, DragIndicatorStopsAHundredTwipsFromEitherSide)
{
    // The range is 100 to 6500 - 100 = 6400, both ends included; 99 and 6401 are the first values
    // pulled back, and a pointer outside the window, such as -400, is held at the nearer end.
    const struct {
        float pointer, indicator;
    } cases[] = {{-400, 100}, {99, 100}, {100, 100}, {3000, 3000}, {6400, 6400}, {6401, 6400}, {9000, 6400}};
    for (const auto& c : cases)
        EXPECT_EQ(dragIndicatorPosition(c.pointer, 6500), c.indicator) << c.pointer;
}
