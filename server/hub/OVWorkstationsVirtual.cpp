// Virtual workstations: stations without a client program, billed like PCs.
#include "server/hub/OVWorkstations.h"

#include "server/services/HubStore.h"
#include "server/sessions/OVWorkstation.h"
#include "server/sessions/ServerContext.h"
#include "server/sessions/WorkstationLinks.h"

#include <limits>

namespace ov {

namespace {
// Minus one is the automation form of True.
constexpr std::int16_t VirtualFlag = -1;
}

// Both holders must be asked, as a connection can be open on a number that no station has yet.
bool OVWorkstations::indexInUse(int index) const
{
    return wsIndexItem(index) != nullptr || context_.links->isOpen(index);
}

// Finds the index but does not reserve it; joinVirtual moves the counter on. With 200 and 201 held
// and the counter at 200, it returns 202.
std::int16_t OVWorkstations::takeVirtualIndex()
{
    // Connection numbers and virtual indices share one space: skip any index that
    // a connection or another workstation holds.
    while (indexInUse(VirtualWsIndex) && VirtualWsIndex < std::numeric_limits<std::int16_t>::max())
        ++VirtualWsIndex;
    return VirtualWsIndex;
}

// A station of this name already standing on the counter's index keeps it; otherwise the search
// would skip the index because of that very station.
void OVWorkstations::joinVirtual(const QString& wsName, const QString& wsGroup)
{
    const WorkstationPtr existing = Item(wsName);
    const std::int16_t index = existing && existing->wsIndex == VirtualWsIndex ? VirtualWsIndex : takeVirtualIndex();
    if (const WorkstationPtr ws = Add(index, wsName, VirtualFlag))
        ws->WorkstationGroup = wsGroup;
    if (VirtualWsIndex < std::numeric_limits<std::int16_t>::max())
        ++VirtualWsIndex;
}

// A failed read counts as no virtual stations. Each station joins before its connect is announced
// to the consoles.
void OVWorkstations::ConnectVirtualWorkstations()
{
    for (const WorkstationRow& row : context_.store->VirtualWorkstations().value_or(std::vector<WorkstationRow>())) {
        joinVirtual(row.wsName, row.wsGroup.value_or(QString()));
        context_.consoles.NewConnect(row.wsName);
    }
}

void OVWorkstations::NewVirtualWsAdded(const QString& wsName, const QString& wsGroup)
{
    joinVirtual(wsName, wsGroup);
    context_.consoles.NewConnect(wsName);
}

} // namespace ov
