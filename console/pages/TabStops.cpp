#include "console/pages/TabStops.h"

#include <QWidget>

namespace ov::console {
namespace {

QWidget* proxied(QWidget* widget)
{
    while (widget->focusProxy())
        widget = widget->focusProxy();
    return widget;
}

// A widget made the focus proxy of its parent (a browser's drawing surface)
// sits in the Tab order where it was made, not where its owner is laid out.
bool standsInForParent(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    return parent && parent->focusProxy() == widget;
}

bool takesTab(QWidget* place, QWidget* widget)
{
    if (widget->window() != place->window() || place->isAncestorOf(widget) || standsInForParent(widget))
        return false;
    QWidget* target = proxied(widget);
    return widget->isVisibleTo(place->window()) && widget->isEnabled() && target->isEnabled() &&
           (target->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

} // namespace

QWidget* tabStopFrom(QWidget* place, bool next)
{
    for (QWidget* widget = next ? place->nextInFocusChain() : place->previousInFocusChain(); widget && widget != place;
         widget = next ? widget->nextInFocusChain() : widget->previousInFocusChain()) {
        if (takesTab(place, widget))
            return widget;
    }
    return nullptr;
}

} // namespace ov::console
