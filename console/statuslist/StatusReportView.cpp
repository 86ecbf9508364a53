/*
 * Sets up a flat, read-only tree view whose header takes clicks without sorting, and narrows which
 * cells count as hit. indexAt is the gate: the base class asks it what lies under the mouse, so
 * its answer also decides what a click selects. The event handlers pass everything on to the base
 * class and add signals, whose place before or after the base call decides which state a listener
 * sees.
 */
#include "console/statuslist/StatusReportView.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace ov::console {

StatusReportView::StatusReportView(QWidget* parent) : QTreeView(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Lets the view measure one row for all, so every row must have the same height.
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    header()->setSortIndicatorShown(false);
    // Has to follow setSortingEnabled(false), which also makes the header unclickable. Clicks are
    // still reported this way, but the view does not reorder rows itself.
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    // Allows a column to be narrowed to nothing; otherwise the style's minimum width would apply.
    header()->setMinimumSectionSize(0);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
}

void StatusReportView::setFullRowSelect(bool on)
{
    fullRowSelect_ = on;
    setAllColumnsShowFocus(on);
    viewport()->update();
}

QModelIndex StatusReportView::indexAt(const QPoint& point) const
{
    const QModelIndex hit = QTreeView::indexAt(point);
    if (!fullRowSelect_ && hit.isValid() && hit.column() != 0)
        return {};
    return hit;
}

void StatusReportView::mousePressEvent(QMouseEvent* event)
{
    // Emitted before the base class handles the press, so listeners still see the selection as it
    // was.
    if (event->button() == Qt::RightButton)
        emit rightButtonPressed();
    QTreeView::mousePressEvent(event);
}

void StatusReportView::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class finishes first, so listeners of released find the selection settled; the
    // signal comes for any button.
    QTreeView::mouseReleaseEvent(event);
    emit released();
}

void StatusReportView::focusInEvent(QFocusEvent* event)
{
    QTreeView::focusInEvent(event);
    emit focusGained();
}

} // namespace ov::console
