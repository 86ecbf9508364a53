/*
 * Reports the current tree item as chosen when a key press moves to it or confirms it.
 */
#include "console/mainwindow/NavigationTree.h"

#include <QKeyEvent>

namespace ov::console {
namespace {

bool confirms(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
}

} // namespace

NavigationTree::NavigationTree(QWidget* parent) : QTreeWidget(parent) {}

void NavigationTree::keyPressEvent(QKeyEvent* event)
{
    // Must be read first, since the base class may move the current item.
    QTreeWidgetItem* before = currentItem();
    QTreeWidget::keyPressEvent(event);
    QTreeWidgetItem* now = currentItem();
    if (now && (now != before || confirms(event)))
        emit nodeChosenByKey(now);
}

} // namespace ov::console
