#pragma once

namespace ov::console {

// A rectangle in twips, in the coordinates of the element's container.
struct TwipsRect {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;

    // A placement with a negative extent is refused: the element keeps its geometry.
    bool placeable() const { return width >= 0 && height >= 0; }
};

// What the main window's layout reads: outer size, client height, the bars and
// which of them and of the side panes are visible. Twips throughout.
struct LayoutFrame {
    float outerWidth = 0;
    float outerHeight = 0;
    float clientHeight = 0;
    float toolBarHeight = 0;
    bool toolBarVisible = true;
    float statusBarHeight = 0;
    bool statusBarVisible = true;
    bool openBillsVisible = true;
    bool newCardVisible = true;
    // The vertical bar's height left by the previous layout.
    float splitterHeight = 4785;
    float lblMainWidth = 0;
    float lblMainHeight = 0;
};

// The bar positions after re-spread and clamps, and where every element goes.
// Side panes are placed in the client area; the browsers and captions inside
// a pane in that pane; the tree, list and page view in their containers.
struct MainLayout {
    float x = 0;
    float y2 = 0;
    float y3 = 0;
    TwipsRect imgSplitter, imgSplitter2, imgSplitter3;
    TwipsRect frmToolbar, lblBack, lblMain, pcIcon;
    TwipsRect pcTreeView, tvTreeView, pcCustom, ovBrowser, lvWsStatus;
    TwipsRect pcOpenBills, lblOpenBills, wbOpenBills;
    TwipsRect pcNewCard, lblNewCard, wbNewCard;
};

// The layout of the main window from the three bar positions: x (left edge of
// the vertical bar), y2 and y3 (tops of the upper and lower horizontal bars).
MainLayout SizeControls(const LayoutFrame& frame, float x, float y2, float y3);

// Where a bar's drag indicator goes for a pointer at p along the bar's axis,
// in a window extent long: never nearer than 100 twips to either side.
float dragIndicatorPosition(float p, float extent);

} // namespace ov::console
