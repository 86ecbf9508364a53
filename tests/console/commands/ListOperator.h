#pragma once

// The operator's pointer on the workstation list: finds a row by its label
// through the list's item view and clicks it, as the mouse would.
#include "console/statuslist/StatusListView.h"

#include <QAbstractItemView>
#include <QTest>

namespace ov::test {

inline QAbstractItemView* itemViewOf(console::StatusListView* list)
{
    if (auto* view = qobject_cast<QAbstractItemView*>(list))
        return view;
    for (auto* view : list->findChildren<QAbstractItemView*>())
        if (view->isVisible())
            return view;
    return nullptr;
}

// Where the row labelled `name` shows in its view; empty when it does not.
inline QRect rowRect(console::StatusListView* list, const QString& name)
{
    QAbstractItemView* view = itemViewOf(list);
    if (!view || !view->model() || view->model()->rowCount() == 0)
        return {};
    const QModelIndexList found =
        view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly);
    return found.isEmpty() ? QRect() : view->visualRect(found.first());
}

inline bool clickRow(console::StatusListView* list, const QString& name, Qt::MouseButton button = Qt::LeftButton,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QRect rect = rowRect(list, name);
    if (rect.isEmpty())
        return false;
    QTest::mouseClick(itemViewOf(list)->viewport(), button, modifiers, rect.center());
    return true;
}

} // namespace ov::test
