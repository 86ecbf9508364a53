/*
 * Lays out the main window in twips and lets the operator move its three splitter bars. Each
 * change ends in the member SizeControls: it measures the window into a LayoutFrame, has the free
 * function of the same name compute a MainLayout, and applyLayout places the widgets and keeps the
 * result. A drag runs through startDrag, dragTo and endDrag and moves an indicator, so the layout
 * is computed once, at the release.
 */
#include "console/mainwindow/frmMain.h"

#include "common/settings/RegistryModule.h"
#include "console/mainwindow/SplitterBar.h"
#include "console/statuslist/StatusListView.h"
#include "console/mainwindow/WindowSettingValues.h"

#include <QLayout>
#include <QMenuBar>
#include <QStatusBar>

namespace ov::console {
namespace {

constexpr float verticalIndicatorWidth = 100;
constexpr float horizontalIndicatorHeight = 105;

} // namespace

// Where the client area's origin lies in the pixels of the central part.
QPoint frmMain::clientOffset() const
{
    // A native or hidden menu bar takes no height inside the window. With a menu 24 pixels high
    // and the central part at y 64, the offset is 40, so a rectangle 100 pixels down the client
    // area goes to y 60 of the central part.
    const int menuHeight = menuBar()->isNativeMenuBar() || menuBar()->isHidden() ? 0 : menuBar()->height();
    return centralWidget()->pos() - QPoint(0, menuHeight);
}

LayoutFrame frmMain::layoutFrame() const
{
    const int menuHeight = menuBar()->isNativeMenuBar() || menuBar()->isHidden() ? 0 : menuBar()->height();
    LayoutFrame frame;
    frame.outerWidth = twipsOf(frameGeometry().width());
    frame.outerHeight = twipsOf(frameGeometry().height());
    frame.clientHeight = twipsOf(height() - menuHeight);
    frame.toolBarHeight = twipsOf(toolBar_->height());
    // isHidden tells whether the bar itself was hidden; isVisible would also be false while the
    // window is not shown yet, and a layout computed then would leave the bars and panes out.
    frame.toolBarVisible = !toolBar_->isHidden();
    frame.statusBarHeight = twipsOf(statusBar()->height());
    frame.statusBarVisible = !statusBar()->isHidden();
    frame.openBillsVisible = !openBillsPane_->isHidden();
    frame.newCardVisible = !newCardPane_->isHidden();
    frame.splitterHeight = splitterHeight_;
    const QSize title = lblMain_->sizeHint();
    frame.lblMainWidth = twipsOf(title.width());
    frame.lblMainHeight = twipsOf(title.height());
    return frame;
}

void frmMain::SizeControls(float x, float y2, float y3)
{
    // The window's own layout settles first; otherwise a bar just shown or hidden would be
    // measured with its old geometry.
    if (QLayout* frame = layout())
        frame->activate();
    applyLayout(ov::console::SizeControls(layoutFrame(), x, y2, y3));
}

// A placement with a negative extent is refused and the element keeps its geometry.
void frmMain::place(QWidget* element, const TwipsRect& rect, QPoint offset)
{
    if (!rect.placeable())
        return;
    element->setGeometry(px(rect.left) - offset.x(), px(rect.top) - offset.y(), px(rect.width), px(rect.height));
}

void frmMain::applyLayout(const MainLayout& layout)
{
    // The members take the computed positions, not the ones asked for, so the next resize or drag
    // starts from where the bars stand.
    splitterLeft_ = layout.x;
    splitter2Top_ = layout.y2;
    splitter3Top_ = layout.y3;
    // The height feeds the next layoutFrame, so a bar that cannot be placed leaves the last usable
    // one in it.
    if (layout.imgSplitter.placeable())
        splitterHeight_ = layout.imgSplitter.height;
    layout_ = layout;
    const QPoint client = clientOffset();
    place(bars_[0], layout.imgSplitter, client);
    place(bars_[1], layout.imgSplitter2, client);
    place(bars_[2], layout.imgSplitter3, client);
    place(frmToolbar_, layout.frmToolbar, client);
    place(lblBack_, layout.lblBack, client);
    place(lblMain_, layout.lblMain, client);
    place(pcIcon_, layout.pcIcon, client);
    place(treePane_, layout.pcTreeView, client);
    place(mainPane_, layout.pcCustom, client);
    place(openBillsPane_, layout.pcOpenBills, client);
    // No offset here: the rectangle already counts from the corner of the parent widget, as do the
    // later ones without an offset.
    place(wbOpenBills_, layout.wbOpenBills);
    place(newCardPane_, layout.pcNewCard, client);
    place(wbNewCard_, layout.wbNewCard);
    place(tree_, layout.tvTreeView);
    place(lblNewCard_, layout.lblNewCard);
    place(lblOpenBills_, layout.lblOpenBills);
    place(ovBrowser_, layout.ovBrowser);
    place(list_, layout.lvWsStatus);
}

TwipsRect frmMain::indicatorRect(int bar) const
{
    if (bar == 1) {
        const TwipsRect& vertical = layout_.imgSplitter;
        return {vertical.left, vertical.top, verticalIndicatorWidth, vertical.height - 20};
    }
    const TwipsRect& horizontal = bar == 2 ? layout_.imgSplitter2 : layout_.imgSplitter3;
    return {horizontal.left, horizontal.top, horizontal.width, horizontalIndicatorHeight};
}

void frmMain::startDrag(int bar)
{
    const TwipsRect rect = indicatorRect(bar);
    // Set at the start, so a release without a move hands endDrag this bar's position and not one
    // left from an earlier drag.
    indicatorTwips_ = bar == 1 ? rect.left : rect.top;
    QWidget* indicator = indicators_[static_cast<std::size_t>(bar - 1)];
    place(indicator, rect, clientOffset());
    indicator->show();
    indicator->raise();
    SplitterMoving = true;
}

// Only the indicator follows the pointer; the bar stays until the release.
void frmMain::dragTo(int bar, QPoint pointer)
{
    if (!SplitterMoving)
        return;
    TwipsRect rect = indicatorRect(bar);
    const LayoutFrame frame = layoutFrame();
    if (bar == 1) {
        // The pointer counts from the bar, and the bar stands still during the drag, so each move
        // is worked out afresh from the laid-out edge: a bar at 2500 with the pointer 300 twips to
        // the right passes on 2800.
        rect.left = dragIndicatorPosition(layout_.imgSplitter.left + twipsOf(pointer.x()), frame.outerWidth);
        indicatorTwips_ = rect.left;
    } else {
        rect.top = dragIndicatorPosition(rect.top + twipsOf(pointer.y()), frame.outerHeight);
        indicatorTwips_ = rect.top;
    }
    place(indicators_[static_cast<std::size_t>(bar - 1)], rect, clientOffset());
}

void frmMain::endDrag(int bar)
{
    if (bar == 1)
        SizeControls(indicatorTwips_, splitter2Top_, splitter3Top_);
    else if (bar == 2)
        SizeControls(splitterLeft_, indicatorTwips_, splitter3Top_);
    else
        SizeControls(splitterLeft_, splitter2Top_, indicatorTwips_);
    indicators_[static_cast<std::size_t>(bar - 1)]->hide();
    SplitterMoving = false;
}

// Minimum size, then the layout with the bars where they are.
void frmMain::resizeHandling()
{
    if (isMinimized())
        return;
    // A window sized from outside below its least size goes back to it.
    if (width() < minimumWidth() || height() < minimumHeight()) {
        // Put off to the event loop, because this can run inside a resize event. The new size
        // brings another resize event, and that one does the layout skipped here.
        QTimer::singleShot(0, this, [this] { resize(size().expandedTo(minimumSize())); });
        return;
    }
    SizeControls(splitterLeft_, splitter2Top_, splitter3Top_);
}

void frmMain::toggleNewCard()
{
    NewCardVisible = viewNewCard_->isChecked();
    newCardPane_->setVisible(NewCardVisible);
    RegistryModule::SaveRegSetting(QStringLiteral("Settings"), QStringLiteral("NewCardVisible"), flagText(NewCardVisible));
    // The third bar goes a third of the splitter height below the second: with the second at 3000
    // and a height of 6000 it lands at 5000.
    if (!openBillsPane_->isHidden())
        splitter3Top_ = splitter2Top_ + splitterHeight_ / 3;
    resizeHandling();
}

void frmMain::toggleOpenBills()
{
    OpenBillsVisible = viewOpenBills_->isChecked();
    openBillsPane_->setVisible(OpenBillsVisible);
    RegistryModule::SaveRegSetting(QStringLiteral("Settings"), QStringLiteral("OpenBillsVisible"), flagText(OpenBillsVisible));
    // Without the open bills pane the third bar falls onto the second.
    if (!OpenBillsVisible)
        splitter3Top_ = splitter2Top_;
    else if (!newCardPane_->isHidden())
        splitter3Top_ = splitter2Top_ + splitterHeight_ / 3;
    resizeHandling();
}

// The toolbar or the status bar shown by its menu entry's check mark; not stored.
void frmMain::toggleBar(QWidget* bar, bool shown)
{
    bar->setVisible(shown);
    SizeControls(splitterLeft_, splitter2Top_, splitter3Top_);
}

} // namespace ov::console
