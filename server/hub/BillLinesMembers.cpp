// The hub's members for the lines of a bill.
#include "server/hub/BillLines.h"

#include "common/hub/HubMembers.h"
#include "server/hub/OVWorkstations.h"

namespace ov {

using namespace Qt::StringLiterals;
namespace Member = HubMembers::Hub;

// Publishes the bill-line calls in the hub's member table by name, each run on the object that the
// hub's lines() returns.
void BillLines::addMembers(MemberTable<OVWorkstations>& table)
{
    // Defaults stand for the last parameters: AddService without a rate gets -1, which addLine
    // turns into the service's default price, while UpdateService must be given its rate.
    table.part<BillLines>([](OVWorkstations& hub) { return hub.lines(); })
        .method(u"BillDetails"_s, &BillLines::BillDetails)
        .method(u"AddService"_s, &BillLines::AddService, defaults(Currency::fromWhole(-1), nullptr, nullptr))
        .method(u"UpdateService"_s, &BillLines::UpdateService, defaults(nullptr, nullptr))
        .method(u"DeleteService"_s, &BillLines::DeleteService)
        .method(u"UpdateBillTotals"_s, &BillLines::UpdateBillTotals)
        .method(Member::GetBillDetails, &BillLines::GetBillDetails);
}

} // namespace ov
