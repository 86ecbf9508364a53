/*
 * Turns mouse events on the bar into signals and moves nothing itself.
 */
#include "console/mainwindow/SplitterBar.h"

#include <QMouseEvent>

namespace ov::console {

SplitterBar::SplitterBar(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), orientation_(orientation)
{
    // A vertical bar is dragged sideways, so it takes the left-right cursor.
    setCursor(orientation == Qt::Vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
}

void SplitterBar::mousePressEvent(QMouseEvent*)
{
    emit pressed();
}

void SplitterBar::mouseMoveEvent(QMouseEvent* event)
{
    emit moved(event->position().toPoint());
}

void SplitterBar::mouseReleaseEvent(QMouseEvent*)
{
    emit released();
}

} // namespace ov::console
