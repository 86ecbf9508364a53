// The hub's members for money taken at the desk.
#include "server/hub/BillSettlement.h"

#include "server/hub/OVWorkstations.h"

namespace ov {

using namespace Qt::StringLiterals;

// A refusal reaches the caller as the call's error (a page's exception).
void BillSettlement::addMembers(MemberTable<OVWorkstations>& table)
{
    table.part<BillSettlement>([](OVWorkstations& hub) { return hub.settlement(); })
        .method(u"makePaid"_s, &BillSettlement::makePaid)
        .method(u"BillPayment"_s, &BillSettlement::BillPayment)
        .method(u"CloseBill"_s, &BillSettlement::CloseBill, defaults(0.0, 0.0))
        .method(u"ReOPenBill"_s, &BillSettlement::ReOPenBill)
        .method(u"BillCredit"_s, &BillSettlement::BillCredit)
        .method(u"CustomerPayment"_s, &BillSettlement::CustomerPayment, defaults(nullptr, QString()));
}

} // namespace ov
