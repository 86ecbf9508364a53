/*
 * Unwraps a late-bound argument into the page snapshot it carries, and holds the one member table
 * the class shares.
 */
#include "console/pages/PageElement.h"

namespace ov::console {

const MemberTable<PageElement>& PageElement::members()
{
    static const MemberTable<PageElement> table(QStringLiteral("PageElement"));
    return table;
}

PageSnapshot PageElement::snapshotOf(const Variant& argument)
{
    if (!argument.isObject())
        return {};
    // Another class of object casts to null.
    const auto element = std::dynamic_pointer_cast<PageElement>(argument.asObject());
    return element ? element->snapshot() : PageSnapshot{};
}

} // namespace ov::console
