#pragma once

#include <QString>

namespace ov {

// A table's, column's or database's name as SQL spells it whatever it holds:
// in double quotes, each double quote in it doubled.
inline QString quotedIdentifier(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace ov
