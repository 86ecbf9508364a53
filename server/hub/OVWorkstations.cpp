// The hub and its bill objects, the workstation collection and the reports to the consoles.
#include "server/hub/OVWorkstations.h"

#include "server/hub/AccountTotals.h"
#include "server/hub/BillLines.h"
#include "server/hub/BillSettlement.h"
#include "server/hub/LoyaltyPoints.h"
#include "server/hub/PrintJobBilling.h"
#include "server/hub/RandomSource.h"
#include "server/hub/ServiceOrders.h"
#include "server/hub/Tickets.h"
#include "server/services/HostServices.h"
#include "server/sessions/BillingServices.h"
#include "server/sessions/OVCustomers.h"
#include "server/sessions/OVWorkstation.h"
#include "server/sessions/ServerContext.h"
#include "server/sessions/StoreRound.h"
#include "server/sessions/WorkstationLinks.h"
#include "server/sync/SiteExchange.h"
#include "server/sync/SuiteBilling.h"

#include <algorithm>
#include <climits>

namespace ov {

// Builds the hub, keeps the workstations under their names and drives them second by second. Both
// public constructors lead to the private one, which makes the bill objects only when billing
// services were handed in. Add, Item, Remove and tickAll share one keyed collection. Add gives a
// station its parent and first state, and Remove takes it out before the consoles hear of it.
// Links are closed by index, so the index a station carries must be the one of its present
// connection.
OVWorkstations::OVWorkstations(ServerContext& context) : OVWorkstations(context, nullptr) {}

OVWorkstations::OVWorkstations(ServerContext& context, BillingServices& billing) : OVWorkstations(context, &billing) {}

// The service orders need only the context, so they exist on a hub without billing too. The hub
// offers itself as the status source last, when its bill objects are in place.
OVWorkstations::OVWorkstations(ServerContext& context, BillingServices* billing)
    : loggedCustomers(std::make_shared<OVCustomers>()), context_(context), billing_(billing),
      orders_(std::make_unique<ServiceOrders>(context))
{
    if (billing_)
        makeBillObjects(*billing_);
    context_.consoles.setStatusSource(*this);
}

OVWorkstations::~OVWorkstations()
{
    // Pairs with setStatusSource in the constructor: the context is only referenced here and lives
    // on, so its consoles must let go of the hub.
    context_.consoles.release(*this);
}

// Each object keeps references to the services, to the siblings it uses and,
// where it walks the workstations, to the hub; none calls back into the hub
// while it is made. A sibling is made before the objects that use it.
void OVWorkstations::makeBillObjects(BillingServices& billing)
{
    // The exchange comes first because the settlement takes a reference to it; in the same way
    // lines_ must precede printJobs_, and tickets_ must precede loyalty_.
    exchange_ = std::make_unique<SiteExchange>(*this, billing);
    settlement_ = std::make_unique<BillSettlement>(*this, billing, *exchange_);
    accounts_ = std::make_unique<AccountTotals>(context_, billing);
    lines_ = std::make_unique<BillLines>(*this, billing);
    printJobs_ = std::make_unique<PrintJobBilling>(*this, billing, *orders_, *lines_);
    tickets_ = std::make_unique<Tickets>(context_, billing, SystemRandomSource::instance());
    loyalty_ = std::make_unique<LoyaltyPoints>(*this, billing, *tickets_);
    suiteBilling_ = std::make_unique<SuiteBilling>(*this, billing);
    // New suite records reach the broker through the link.
    billing.suiteLink = suiteBilling_.get();
}

void OVWorkstations::ConnectControl(const DispatchPtr& ControlObject)
{
    context_.consoles.callbacks().connect(ControlObject);
}

void OVWorkstations::DisconnectControl(const DispatchPtr& ControlObject)
{
    context_.consoles.callbacks().disconnect(ControlObject);
}

// A closed shift decides before the option does: gLogoffState is looked at only while a shift is
// open.
void OVWorkstations::giveFirstState(OVWorkstation& ws) const
{
    if (!context_.shift.isOpen())
        ws.NoActiveShift();
    else if (context_.options.gLogoffState == static_cast<double>(ovLocked))
        ws.Disable();
    else
        ws.Enable();
}

OVWorkstations::WorkstationPtr OVWorkstations::Add(std::int16_t wsIndex, const QString& wsName, std::int16_t wsVirtual)
{
    if (wsName.size() > LongestName)
        return nullptr;
    WorkstationPtr ws = Item(wsName);
    if (!ws) {
        // The fields are filled before the station enters the collection, so no look-up meets a
        // half-made one.
        ws = std::make_shared<OVWorkstation>(context_);
        ws->wsName = wsName;
        ws->wsIndex = wsIndex;
        ws->wsVirtual = wsVirtual;
        if (!workstations_.add(wsName, ws))
            return nullptr;
    } else if (ws->wsIndex != wsIndex) {
        // A known name with a new index is a reconnect: a station held at index 3 that joins again
        // with 7 has link 3 closed, and the same object goes on with 7.
        context_.links->close(ws->wsIndex); // its old connection never reported closing
    }
    ws->wsName = wsName;
    ws->wsIndex = wsIndex;
    // shared_from_this needs a hub that is already owned by a shared_ptr, so stations cannot be
    // added from its constructor.
    ws->Parent = std::static_pointer_cast<OVWorkstations>(shared_from_this());
    // A returning station gets its state anew as well, not just a new one.
    giveFirstState(*ws);
    return ws;
}

OVWorkstations::WorkstationPtr OVWorkstations::Item(const QString& key) const
{
    const WorkstationPtr* found = workstations_.find(key);
    return found ? *found : nullptr;
}

OVWorkstations::WorkstationPtr OVWorkstations::Item(long long position) const
{
    // The clamp comes before the narrowing to 32 bits: without it 4294967297 would wrap to 1 and
    // find the first station. A negative position becomes 0, below the first one.
    const WorkstationPtr* found = workstations_.item(Variant(static_cast<std::int32_t>(std::clamp<long long>(position, 0, INT32_MAX))));
    return found ? *found : nullptr;
}

OVWorkstations::WorkstationPtr OVWorkstations::wsIndexItem(int Index) const
{
    WorkstationPtr match;
    for (const auto& entry : workstations_.entries())
        if (entry.second->wsIndex == Index)
            match = entry.second; // the last match wins
    return match;
}

std::int32_t OVWorkstations::Count() const { return workstations_.count(); }

void OVWorkstations::Remove(const QString& key)
{
    const WorkstationPtr ws = Item(key);
    if (!ws)
        return;
    // The consoles are told the name the station carries, which may differ from the key it is held
    // under.
    const QString name = ws->wsName;
    if (!ws->isVirtual())
        context_.links->close(ws->wsIndex);
    workstations_.remove(key);
    // Told after the removal, so the hub no longer holds the station when the consoles hear of it.
    context_.consoles.stationRemoved(name);
}

void OVWorkstations::removeStation(const OVWorkstation& ws)
{
    for (const auto& entry : workstations_.entries())
        if (entry.second.get() == &ws) {
            const QString key = entry.first; // the entry goes away in Remove
            Remove(key);
            // Remove has changed the entries this loop walks, so the loop must not go on.
            return;
        }
}

void OVWorkstations::tickAll()
{
    if (workstations_.isEmpty())
        return;
    // The clock is read once, so every station counts the same second however long the round
    // takes.
    const int secondsOfDay = OVWorkstation::secondsOfDay(context_.clock->now());
    const StoreRoundScope writes(*context_.writeRound); // one commit for every bill saved in this second
    // The loop walks a snapshot, so a tick that adds or removes a station does not disturb it.
    for (const WorkstationPtr& ws : workstations_.snapshot())
        ws->tick(secondsOfDay);
}

} // namespace ov
