// The hub's objects for bill lines, orders, print jobs, tickets and points.
#include "server/hub/OVWorkstations.h"

#include "server/hub/BillLines.h"
#include "server/hub/LoyaltyPoints.h"
#include "server/hub/PrintJobBilling.h"
#include "server/hub/RandomSource.h"
#include "server/hub/ServiceOrders.h"
#include "server/hub/Tickets.h"
#include "server/sessions/ServerContext.h"

namespace ov {

// Makes the hub's money objects on first use: each accessor builds its object when the pointer is
// empty and hands out the same one afterwards. The service orders need only the hub, so their
// accessor returns a reference. The other four need the billing services of the context and return
// null while there are none, so their callers must test the pointer.
ServiceOrders& OVWorkstations::orders()
{
    if (!orders_)
        orders_ = std::make_shared<ServiceOrders>(*this);
    return *orders_;
}

BillLines* OVWorkstations::lines()
{
    if (!lines_ && context_.billing)
        lines_ = std::make_shared<BillLines>(*this, *context_.billing);
    return lines_.get();
}

PrintJobBilling* OVWorkstations::printJobs()
{
    if (!printJobs_ && context_.billing)
        printJobs_ = std::make_shared<PrintJobBilling>(*this, *context_.billing);
    return printJobs_.get();
}

Tickets* OVWorkstations::tickets()
{
    if (!tickets_ && context_.billing)
        tickets_ = std::make_shared<Tickets>(*this, *context_.billing, SystemRandomSource::instance());
    return tickets_.get();
}

LoyaltyPoints* OVWorkstations::loyalty()
{
    if (!loyalty_ && context_.billing)
        loyalty_ = std::make_shared<LoyaltyPoints>(*this, *context_.billing);
    return loyalty_.get();
}

} // namespace ov
