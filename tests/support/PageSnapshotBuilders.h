#pragma once

// Short builders for the page snapshots that the page reader tests read, so
// that a case stays on one line.

#include "console/pages/PageSnapshot.h"

#include <initializer_list>
#include <utility>

namespace ov::test {

using console::ControlSnapshot;
using console::ElementSnapshot;
using console::PageSnapshot;

using Attributes = std::initializer_list<std::pair<QString, QString>>;

inline ElementSnapshot element(const QString& id, Attributes attributes = {})
{
    return {id, QList<std::pair<QString, QString>>(attributes)};
}

// A text field, list or any control read by its value text.
inline ControlSnapshot field(const QString& id, const QString& value)
{
    return {id, QString(), value, false};
}

// A check box: its checked state and its value text ("on" unless the page gives one).
inline ControlSnapshot box(const QString& id, bool checked, const QString& value = QStringLiteral("on"))
{
    return {id, QString(), value, checked};
}

// The start element first, then its ancestors up to the root element.
inline PageSnapshot chain(std::initializer_list<ElementSnapshot> elements,
                          std::initializer_list<ControlSnapshot> controls = {})
{
    return {QList<ElementSnapshot>(elements), QList<ControlSnapshot>(controls)};
}

// The start element with top the given number of levels above it and
// elements without ids between them.
inline PageSnapshot climb(qsizetype levels, const ElementSnapshot& start, const ElementSnapshot& top)
{
    PageSnapshot page;
    page.chain.append(start);
    for (qsizetype level = 1; level < levels; ++level)
        page.chain.append(ElementSnapshot{});
    page.chain.append(top);
    return page;
}

} // namespace ov::test
