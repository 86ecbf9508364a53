#pragma once

#include <QString>

namespace pugi {
class xml_node;
}

namespace ov {

// The text an element of a central server's document holds, read as UTF-8;
// empty for an absent element. Only the readers of those documents include it.
QString textOf(const pugi::xml_node& node);

} // namespace ov
