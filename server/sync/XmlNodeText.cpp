/*
 * Reads a pugixml element's text into a QString as UTF-8.
 */
#include "server/sync/XmlNodeText.h"

#include <pugixml.hpp>

namespace ov {

QString textOf(const pugi::xml_node& node)
{
    return QString::fromUtf8(node.text().get());
}

} // namespace ov
