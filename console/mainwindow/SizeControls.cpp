/*
 * Computes the main window's geometry as plain rectangles in twips, touching no widget.
 * SizeControls takes the three wanted bar positions, corrects them, and derives the vertical bar
 * from the result. The header and the columns are then measured from that bar, so it has to be
 * placed before them. A window too small for its parts can give negative extents, which
 * TwipsRect::placeable reports.
 */
#include "console/mainwindow/SizeControls.h"

namespace ov::console {
namespace {

constexpr float minimumColumn = 1000;
constexpr float minimumTree = 1500;
constexpr float frameLineHeight = 30;
constexpr float headerHeight = 315;
constexpr float headerGap = 40;
constexpr float iconSize = 240;
constexpr float verticalBarWidth = 135;
constexpr float horizontalBarHeight = 225;
constexpr float horizontalBarLeft = -120;
constexpr float paneCaptionHeight = 255;
constexpr float dragMargin = 100;

// Lower bar above the upper one with both panes shown: both go back to a fifth
// and three fifths of the column; then the clamps, each on the value before.
void spreadAndClamp(const LayoutFrame& frame, MainLayout& layout)
{
    // Uses the bar height of the previous layout. With 4785, y2 becomes 957 and y3 2871, and the
    // clamp below then raises y2 to 1500.
    if (layout.y3 < layout.y2 && frame.openBillsVisible && frame.newCardVisible) {
        layout.y2 = frame.splitterHeight / 5;
        layout.y3 = 3 * frame.splitterHeight / 5;
    }
    if (layout.x < minimumColumn)
        layout.x = minimumColumn;
    if (layout.y2 < minimumTree)
        layout.y2 = minimumTree;
    // Runs after the minimum, so the lower limit wins in a low window: outer height 2800 gives y2
    // 1300. y3 has no clamp.
    if (layout.y2 > frame.outerHeight - minimumTree)
        layout.y2 = frame.outerHeight - minimumTree;
    if (layout.x > frame.outerWidth - minimumColumn)
        layout.x = frame.outerWidth - minimumColumn;
}

// The vertical bar: from 40 below the header strip to 30 above the status bar.
TwipsRect verticalBar(const LayoutFrame& frame, float x)
{
    // With client height 6000, toolbar 600 and status bar 300, the bar gets top 1015 and height
    // 4655, ending at 5670.
    TwipsRect bar{x, 0, verticalBarWidth, frame.clientHeight - frameLineHeight};
    if (frame.statusBarVisible)
        bar.height -= frame.statusBarHeight;
    if (frame.toolBarVisible) {
        bar.top = frame.toolBarHeight;
        bar.height -= frame.toolBarHeight;
    }
    bar.top += headerHeight + 100;
    bar.height -= headerHeight + 100;
    return bar;
}

void placeHeader(const LayoutFrame& frame, MainLayout& layout)
{
    layout.frmToolbar = {0, frame.toolBarVisible ? frame.toolBarHeight : 0, frame.outerWidth, frameLineHeight};
    // Measured up from the vertical bar, so verticalBar must have run: a bar top of 1015 puts the
    // strip at 660 to 975.
    layout.lblBack = {30, layout.imgSplitter.top - headerHeight - headerGap, frame.outerWidth - 30, headerHeight};
    const float middle = layout.lblBack.top + headerHeight / 2;
    layout.lblMain = {layout.lblBack.left + 500, middle - frame.lblMainHeight / 2 + 20, frame.lblMainWidth,
                      frame.lblMainHeight};
    layout.pcIcon = {layout.lblBack.left + 100, middle - iconSize / 2, iconSize, iconSize};
}

// A pane with its caption on top and its browser under it.
void placePane(const TwipsRect& pane, TwipsRect& caption, TwipsRect& browser)
{
    caption = {0, 0, pane.width, paneCaptionHeight};
    browser = {0, paneCaptionHeight, pane.width, pane.height - paneCaptionHeight};
}

void placeColumns(const LayoutFrame& frame, MainLayout& layout)
{
    const float bottom = layout.imgSplitter.top + layout.imgSplitter.height;
    const float top = layout.imgSplitter.top + 20;
    // The tree reaches down to the first visible pane below it, or to the bar's end when both are
    // hidden.
    const float treeBottom = frame.openBillsVisible ? layout.y2 : (frame.newCardVisible ? layout.y3 : bottom);
    layout.pcTreeView = {0, top, layout.x, treeBottom - top};
    layout.pcCustom = {layout.x + 40, top, frame.outerWidth - (layout.x + 140), bottom - top};
    // The pane starts at y2 + 80, so it ends at y3 + 30, 50 above the tickets pane, or level with
    // the bar's end without that pane.
    const float openBillsHeight = frame.newCardVisible ? layout.y3 - layout.y2 - 50 : bottom - layout.y2 - 80;
    layout.pcOpenBills = {0, layout.y2 + 80, layout.x, openBillsHeight};
    placePane(layout.pcOpenBills, layout.lblOpenBills, layout.wbOpenBills);
    // Hidden panes get rectangles too; visibility is not decided here.
    layout.pcNewCard = {0, layout.y3 + 80, layout.x, bottom - (layout.y3 + 80)};
    placePane(layout.pcNewCard, layout.lblNewCard, layout.wbNewCard);
    layout.tvTreeView = {0, 0, layout.pcTreeView.width, layout.pcTreeView.height};
    layout.ovBrowser = {0, 0, layout.pcCustom.width, layout.pcCustom.height};
    layout.lvWsStatus = layout.ovBrowser;
}

} // namespace

MainLayout SizeControls(const LayoutFrame& frame, float x, float y2, float y3)
{
    MainLayout layout;
    layout.x = x;
    layout.y2 = y2;
    layout.y3 = y3;
    spreadAndClamp(frame, layout);
    layout.imgSplitter = verticalBar(frame, layout.x);
    layout.imgSplitter2 = {horizontalBarLeft, layout.y2, layout.x, horizontalBarHeight};
    layout.imgSplitter3 = {horizontalBarLeft, layout.y3, layout.x, horizontalBarHeight};
    placeHeader(frame, layout);
    placeColumns(frame, layout);
    return layout;
}

// With extent 9000, a pointer at 8950 gives 8900 and one at 40 gives 100.
float dragIndicatorPosition(float p, float extent)
{
    if (p < dragMargin)
        return dragMargin;
    if (p > extent - dragMargin)
        return extent - dragMargin;
    return p;
}

} // namespace ov::console
