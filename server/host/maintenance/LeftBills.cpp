#include "server/host/maintenance/LeftBills.h"

#include "server/hub/AccountTotals.h"
#include "server/hub/OVWorkstations.h"

namespace ov {

std::optional<QString> LeftBills::settle(OVWorkstations& hub)
{
    // The hub reports its own failures (event log and standard error). The
    // process makes its hub with the billing services, so the totals are there.
    hub.accounts()->MakeBillsAndAccountsTotals();
    return std::nullopt;
}

} // namespace ov
