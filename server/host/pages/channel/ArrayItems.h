#pragma once

#include "common/automation/Variant.h"

#include <utility>

namespace ov {

// An array with each of its items converted (the objects inside it cross
// between the page and the server as the items themselves do); any other
// value as it is.
template <class Convert>
Variant withEachArrayItem(const Variant& value, const Convert& convert)
{
    if (!value.isArray())
        return value;
    VariantArray copy(value.asArray().bounds());
    const std::vector<Variant>& from = value.asArray().elements();
    std::vector<Variant>& to = copy.elements();
    for (std::size_t i = 0; i < from.size() && i < to.size(); ++i)
        to[i] = convert(from[i]);
    return Variant(std::move(copy));
}

} // namespace ov
