/*
 * Translates a workstation state into the text and icon a row shows, with separate values for
 * physical and virtual workstations. of searches the table and fetches the text through
 * ChangeLang, and apply writes the result into a row. An unknown state leaves the row untouched.
 */
#include "console/statuslist/WorkstationStateLook.h"

#include "common/settings/ChangeLang.h"
#include "common/settings/wsStatesConstants.h"
#include "console/statuslist/WorkstationRow.h"

#include <array>

namespace ov::console {

namespace {

struct StateEntry {
    std::int32_t state;
    std::int16_t physicalNumber;
    const char16_t* physicalText;
    int physicalIcon;
    std::int16_t virtualNumber;
    const char16_t* virtualText;
    int virtualIcon;
};

// Icons are 1-based picture numbers. apply gives the same number to both icon lists, so it must
// stay within 1 to 7, the pictures they share.
constexpr std::array<StateEntry, 6> states{{
    {ovBilling, 200, u"Billing", 2, 214, u"In Use", 6},
    {ovDisconnected, 202, u"Disconnected", 3, 202, u"Disconnected", 7},
    {ovLocked, 204, u"Idle-Disabled", 4, 222, u"Idle", 5},
    {ovIdle, 201, u"Idle-Enabled", 1, 222, u"Idle", 5},
    {ovNoShift, 216, u"No Active Shift", 3, 216, u"No Active Shift", 7},
    {ovInUse, 214, u"In Use", 2, 214, u"In Use", 2},
}};

} // namespace

std::optional<WorkstationStateLook> WorkstationStateLook::of(std::int32_t state, bool isVirtual)
{
    for (const StateEntry& entry : states) {
        if (entry.state != state)
            continue;
        if (isVirtual)
            return WorkstationStateLook{ChangeLang::GetText(entry.virtualNumber, QString::fromUtf16(entry.virtualText)),
                                        entry.virtualIcon};
        return WorkstationStateLook{ChangeLang::GetText(entry.physicalNumber, QString::fromUtf16(entry.physicalText)),
                                    entry.physicalIcon};
    }
    return std::nullopt;
}

void WorkstationStateLook::apply(WorkstationRow& row, std::int32_t state, bool isVirtual, std::int32_t statePosition)
{
    const auto look = of(state, isVirtual);
    if (!look)
        return;
    // A position outside 2 to 14 drops only the text; the icons still change.
    row.setCell(statePosition, look->text);
    row.largeIcon = look->icon;
    row.smallIcon = look->icon;
}

} // namespace ov::console
