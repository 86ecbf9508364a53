#include "server/hub/CustomerBills.h"

#include "server/hub/OVWorkstations.h"
#include "server/sessions/OVBill.h"
#include "server/sessions/OVWorkstation.h"

namespace ov {

bool sameCustomer(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

std::vector<std::shared_ptr<OVBill>> customerBills(const OVWorkstations& hub, const QString& customerId)
{
    std::vector<std::shared_ptr<OVBill>> bills;
    for (const auto& ws : hub.snapshot())
        if (auto bill = ws->runningBill(); bill && sameCustomer(bill->CurrentUser(), customerId))
            bills.push_back(std::move(bill));
    return bills;
}

} // namespace ov
