// The late-bound members of the session bill.
#include "server/sessions/OVBill.h"

#include "common/automation/PropertyBinding.h"
#include "common/hub/HubMembers.h"

namespace ov {

using namespace Qt::StringLiterals;
namespace Member = HubMembers::Bill;

const MemberTable<OVBill>& OVBill::members()
{
    static const MemberTable<OVBill> table = [] {
        MemberTable<OVBill> t(u"OVBill"_s);
        publicVariable(t, Member::BillId, &OVBill::billId_);
        publicVariable(t, u"LogonTime"_s, &OVBill::logonTime_);
        publicVariable(t, u"TimeLeft"_s, &OVBill::timeLeft_);
        publicVariable(t, Member::bTime, &OVBill::bTime_);
        publicVariable(t, u"TotalAmount"_s, &OVBill::totalAmount_);
        publicVariable(t, Member::rTotalAmount, &OVBill::rTotalAmount_);
        publicVariable(t, Member::Payment, &OVBill::payment_);
        publicVariable(t, u"credit"_s, &OVBill::credit_);
        publicVariable(t, Member::ElapsedTime, &OVBill::elapsedTime_);
        publicVariable(t, u"Amount"_s, &OVBill::amount_);
        publicVariable(t, u"rAmount"_s, &OVBill::rAmount_);
        publicVariable(t, Member::PriceList, &OVBill::priceList_);
        publicVariable(t, u"BillingDetailID"_s, &OVBill::billingDetailId_);
        publicVariable(t, u"toLogoff"_s, &OVBill::toLogoff_);
        publicVariable(t, Member::RemainingTime, &OVBill::remainingTime_);
        publicVariable(t, u"StartupCustomerBalance"_s, &OVBill::startupCustomerBalance_);
        publicVariable(t, u"GenerateQLTBill"_s, &OVBill::generateQLTBill_);
        publicVariable(t, Member::TotalPoints, &OVBill::totalPoints_);
        publicVariable(t, u"prevTotalPoints"_s, &OVBill::prevTotalPoints_);
        publicVariable(t, u"cuPoints"_s, &OVBill::cuPoints_);
        publicVariable(t, u"prevPoints"_s, &OVBill::prevPoints_);
        publicVariable(t, u"LoyaltyBill"_s, &OVBill::loyaltyBill_);
        t.get(u"BIllingRate"_s, &OVBill::BIllingRate);
        t.get(u"CurrentPriceListType"_s, [](OVBill&) { return std::int16_t(0); });
        t.get(u"CurrentUser"_s, &OVBill::CurrentUser);
        t.get(u"CanChangePassword"_s, [](OVBill& b) { return b.currCustomer()->CanChangePassword(); });
        t.get(u"RateGroup"_s, &OVBill::RateGroup);
        t.get(Member::CreditDesc, &OVBill::CreditDesc);
        t.method(u"rRound"_s, &OVBill::rRound);
        t.method(u"UpdateBillService"_s, &OVBill::UpdateBillService);
        t.method(u"UrlNavigation"_s, &OVBill::UrlNavigation);
        t.method(u"AddUrlsToDatabase"_s, &OVBill::AddUrlsToDatabase);
        t.method(u"AddQLTPrintingBill"_s, asSub<&OVBill::AddQLTPrintingBill>, defaults(Currency::fromWhole(-1)));
        return t;
    }();
    return table;
}

} // namespace ov
