// The hub's members for the suite billing broker and the suites' accounts.
#include "server/sync/SuiteBilling.h"

#include "server/hub/OVWorkstations.h"

namespace ov {

using namespace Qt::StringLiterals;

// Binds the names outside callers use to SuiteBilling's methods. Methods returning Expected go
// through a lambda that turns a refusal into a failed DispatchResult; the others are bound as they
// are.
void SuiteBilling::addMembers(MemberTable<OVWorkstations>& table)
{
    // Entries run on the SuiteBilling that the hub's suiteBilling() gives, so the table itself
    // holds no pointer to it.
    table.part<SuiteBilling>([](OVWorkstations& hub) { return hub.suiteBilling(); })
        .method(u"ConnectBroker"_s, &SuiteBilling::ConnectBroker)
        .method(u"DisconnectBroker"_s, &SuiteBilling::DisconnectBroker)
        .method(u"CheckIn"_s,
                [](SuiteBilling& self, QString& SuiteID) {
                    const Expected<void> done = self.CheckIn(SuiteID);
                    // There is no value to hand back: success is an empty result, a refusal
                    // carries the error.
                    return done ? DispatchResult() : DispatchResult::failure(done.error());
                })
        .method(u"CheckOut"_s, &SuiteBilling::CheckOut)
        .method(u"MarkBillAsPosted"_s, &SuiteBilling::MarkBillAsPosted)
        .method(u"GetUnpostedBill"_s, &SuiteBilling::GetUnpostedBill)
        .method(u"NewQLTBill"_s, &SuiteBilling::NewQLTBill)
        .method(u"NumOfUnpostedBills"_s, &SuiteBilling::NumOfUnpostedBills)
        .method(u"RetrieveQLTBillAsXML"_s, &SuiteBilling::RetrieveQLTBillAsXML)
        .method(u"GenerateQLTCustomerID"_s, [](SuiteBilling& self, QString& SuiteID) {
            const Expected<QString> id = self.GenerateQLTCustomerID(SuiteID);
            // Here success carries the id, wrapped as a Variant.
            return id ? DispatchResult(Variant(*id)) : DispatchResult::failure(id.error());
        });
}

} // namespace ov
