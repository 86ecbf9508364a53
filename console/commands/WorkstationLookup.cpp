/*
 * Late-bound reads of one workstation: item() fetches the object from the hub by name, and state()
 * and virtualFlag() each read one property of it, turning a failure into an empty optional.
 */
#include "console/commands/WorkstationLookup.h"

#include "common/automation/Conversions.h"

namespace ov::console {

using namespace Qt::StringLiterals;

DispatchPtr WorkstationLookup::item(const DispatchPtr& hub, const QString& wsName)
{
    if (!hub)
        return {};
    const DispatchResult found = hub->get(u"Item"_s, {Variant(wsName)});
    // An unknown name comes back as no object: the lookup failed.
    return found.ok() && found.value().isObject() ? found.value().asObject() : DispatchPtr();
}

std::optional<std::int32_t> WorkstationLookup::state(const DispatchPtr& workstation)
{
    // item() gives null for an unknown name, so its result can be passed here unchecked.
    if (!workstation)
        return std::nullopt;
    const DispatchResult read = workstation->get(u"wsState"_s);
    return read.ok() ? toLong(read.value()) : std::nullopt;
}

std::optional<std::int16_t> WorkstationLookup::virtualFlag(const DispatchPtr& workstation)
{
    if (!workstation)
        return std::nullopt;
    const DispatchResult read = workstation->get(u"wsVirtual"_s);
    return read.ok() ? toInteger(read.value()) : std::nullopt;
}

} // namespace ov::console
