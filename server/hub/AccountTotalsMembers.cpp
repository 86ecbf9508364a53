// The hub's members for the customers' account totals.
#include "server/hub/AccountTotals.h"

#include "server/hub/OVWorkstations.h"

namespace ov {

using namespace Qt::StringLiterals;

void AccountTotals::addMembers(MemberTable<OVWorkstations>& table)
{
    // The sum of running sessions needs no store, so it answers without one.
    table.method(u"CustomerAmount"_s, [](OVWorkstations& hub, const QString& CustomerID) {
        return CustomerAmount(hub, CustomerID);
    });
    // LoyaltyProgram, the last optional argument of both movements, has no effect.
    table.part<AccountTotals>([](OVWorkstations& hub) { return hub.accounts(); })
        .method(u"ResetBillingHistory"_s, &AccountTotals::ResetBillingHistory)
        .method(u"UserProperties"_s, &AccountTotals::UserProperties)
        .method(u"UpdateCustomerAccountBalance"_s, &AccountTotals::UpdateCustomerAccountBalance, defaults(0.0, 0.0))
        .method(u"MakeBillsAndAccountsTotals"_s, &AccountTotals::MakeBillsAndAccountsTotals)
        .method(u"InsertCustomerAccountUpdate"_s, asSub<&AccountTotals::InsertCustomerAccountUpdate>, defaults(0.0));
}

} // namespace ov
