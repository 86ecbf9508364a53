/*
 * Shows list items as large icons, small icons or a wrapped list, and reports mouse and focus
 * events as signals. showMode derives the layout from a mode and an arrangement and stores the
 * mode, which initViewItemOption reads when items are drawn. The event overrides pass each event
 * on to QListView and add a signal before or after it.
 */
#include "console/statuslist/StatusIconView.h"

#include "console/statuslist/StatusPictures.h"

#include <QMouseEvent>
#include <QStyleOptionViewItem>

namespace ov::console {

namespace {

constexpr int LargeIconsMode = 0;
constexpr int SmallIconsMode = 1;
constexpr int AutoArrange = 2;
constexpr QSize largeIconGrid(96, 72);

} // namespace

StatusIconView::StatusIconView(QWidget* parent) : QListView(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(false);
    setSpacing(4);
    showMode(LargeIconsMode, 0);
}

void StatusIconView::showMode(int mode, int arrangement)
{
    mode_ = mode;
    const bool icons = mode == LargeIconsMode || mode == SmallIconsMode;
    setViewMode(icons ? QListView::IconMode : QListView::ListMode);
    const int pictureSize = mode == LargeIconsMode ? StatusPictures::LargeSize : StatusPictures::SmallSize;
    setIconSize(QSize(pictureSize, pictureSize));
    // An empty size switches the grid off, so only large icons sit in cells of 96 by 72 pixels.
    setGridSize(mode == LargeIconsMode ? largeIconGrid : QSize());
    setWordWrap(mode == LargeIconsMode);
    setWrapping(true);
    setFlow(icons ? QListView::LeftToRight : QListView::TopToBottom);
    // Placed icons stay where they are put; an arranged view re-flows them in list order.
    const bool placed = icons && arrangement != AutoArrange;
    setMovement(placed ? QListView::Free : QListView::Static);
    setResizeMode(placed ? QListView::Fixed : QListView::Adjust);
    setDragEnabled(placed);
    // A fixed movement stops the viewport taking drops; the list takes the panes' drops in every mode.
    viewport()->setAcceptDrops(true);
    // Every call lays the items out anew, so icons placed by hand lose their places.
    doItemsLayout();
}

void StatusIconView::initViewItemOption(QStyleOptionViewItem* option) const
{
    QListView::initViewItemOption(option);
    // Icon mode puts the picture above the label by default; small icons need it at the left.
    if (mode_ == SmallIconsMode) {
        option->decorationPosition = QStyleOptionViewItem::Left;
        option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    }
}

void StatusIconView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        emit rightButtonPressed();
    QListView::mousePressEvent(event);
}

void StatusIconView::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    // Sent after the base class, whose handling emits clicked, so that signal comes first.
    emit released();
}

void StatusIconView::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    emit focusGained();
}

} // namespace ov::console
