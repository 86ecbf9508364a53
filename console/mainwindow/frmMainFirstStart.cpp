// The main window's first start: no placement stored yet.
#include "console/mainwindow/frmMain.h"

#include "common/settings/RegistryModule.h"
#include "console/mainwindow/FirstPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>

namespace ov::console {
namespace {

// What the window's border may take around the client area once a window
// manager frames it (the stored size is the outer one).
constexpr int frameAllowance = 16;
// The list beside the tree keeps at least this much.
constexpr int listTwips = 3000;

} // namespace

int frmMain::toolbarNeed() const
{
    return toolBar_->sizeHint().width();
}

int frmMain::treeNeed() const
{
    // (public on the item view, protected on the tree)
    return static_cast<const QAbstractItemView*>(tree_)->sizeHintForColumn(0) + 2 * tree_->frameWidth() + tree_->indentation() / 2;
}

void frmMain::fitFirstStart()
{
    // The tree's column is as wide as its labels unless the operator placed it.
    if (RegistryModule::GetRegSetting(QStringLiteral("Settings"), QStringLiteral("PaneHorizontal"), QString()).isEmpty())
        splitterLeft_ = std::max(splitterLeft_, twipsOf(treeNeed()));
    const QPoint corner(px(leftTwips_), px(topTwips_));
    const QScreen* startScreen = QGuiApplication::screenAt(corner);
    if (!startScreen)
        startScreen = QGuiApplication::primaryScreen();
    if (!startScreen)
        return;
    const int width = std::max(toolbarNeed(), px(splitterLeft_) + px(listTwips)) + frameAllowance;
    const QRect placed = FirstPlacement(corner, QSize(px(widthTwips_), px(heightTwips_)), QSize(width, 0),
                                        startScreen->availableGeometry());
    leftTwips_ = static_cast<int>(twipsOf(placed.x()));
    topTwips_ = static_cast<int>(twipsOf(placed.y()));
    widthTwips_ = static_cast<int>(twipsOf(placed.width()));
    heightTwips_ = static_cast<int>(twipsOf(placed.height()));
    placeWindow();
}

} // namespace ov::console
