/*
 * Answers settle() with an empty optional, without looking at the workstations.
 */
#include "server/host/LeftBills.h"

#include "server/hub/OVWorkstations.h"

namespace ov {

std::optional<QString> LeftBills::settle(OVWorkstations&)
{
    return std::nullopt;
}

} // namespace ov
