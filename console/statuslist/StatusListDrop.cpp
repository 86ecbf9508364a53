/*
 * Filters the drag and drop events of the watched viewports and puts the decisions to the owner's
 * handlers. eventFilter sorts the events; dragOver and drop hand on the plain text and the point
 * in list coordinates. Returning true ends the event here, while false lets the view handle it,
 * which is also what happens when a handler is not set.
 */
#include "console/statuslist/StatusListDrop.h"

#include "console/statuslist/StatusListView.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

namespace ov::console {

StatusListDrop::StatusListDrop(StatusListView& list) : QObject(&list), list_(list) {}

void StatusListDrop::watch(QWidget* viewport)
{
    viewport->setAcceptDrops(true);
    viewport->installEventFilter(this);
}

bool StatusListDrop::eventFilter(QObject* watched, QEvent* event)
{
    auto* viewport = qobject_cast<QWidget*>(watched);
    if (!viewport)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        return dragOver(viewport, static_cast<QDragMoveEvent*>(event));
    case QEvent::DragLeave:
        // An empty key clears the highlight; the view still gets the event.
        list_.setDropHighlight(QString());
        return false;
    case QEvent::Drop:
        return drop(viewport, static_cast<QDropEvent*>(event));
    default:
        return false;
    }
}

QPoint StatusListDrop::listPoint(QWidget* viewport, QPointF position) const
{
    // A point (5, 10) in a viewport that starts at (0, 20) of the list becomes (5, 30).
    return viewport->mapTo(&list_, position.toPoint());
}

// A drag of the owner's is always let in, so that every move over the list
// reaches the owner; each move then allows or refuses a drop where it is.
bool StatusListDrop::dragOver(QWidget* viewport, QDragMoveEvent* event)
{
    if (!handlers_.dragOver)
        return false;
    const QString data = event->mimeData() ? event->mimeData()->text() : QString();
    const std::optional<int> effect = handlers_.dragOver(data, listPoint(viewport, event->position()));
    if (!effect)
        return false;
    // Qt sends no moves to a widget that refused the enter, so effect 0 is accepted on enter and
    // ignored on a move.
    if (*effect == CopyEffect || event->type() == QEvent::DragEnter) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
    if (*effect != CopyEffect && event->type() == QEvent::DragMove)
        event->ignore();
    return true;
}

bool StatusListDrop::drop(QWidget* viewport, QDropEvent* event)
{
    if (!handlers_.drop)
        return false;
    const QString data = event->mimeData() ? event->mimeData()->text() : QString();
    if (!handlers_.drop(data, listPoint(viewport, event->position())))
        return false;
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

} // namespace ov::console
