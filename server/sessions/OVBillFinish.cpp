// Finishing a session bill at logoff, and re-totals after its other lines changed.
#include "server/sessions/OVBill.h"

#include "server/sessions/BillStore.h"
#include "server/sessions/BillWrite.h"
#include "server/sessions/BillingServices.h"
#include "server/sessions/OVCustomer.h"
#include "server/sessions/OVLogonProfile.h"
#include "server/sessions/OVPriceList.h"
#include "server/sessions/OVWorkstation.h"
#include "server/sessions/ServerContext.h"

#include <optional>

namespace ov {

namespace {

// The logon profile's rule for a finished bill.
enum PlaceOpenBill : std::int16_t { AlwaysOpen = 0, OpenWhenOwing = 1, OpenUnlessSettled = 2, AlwaysClosed = 3 };

bool leftOpen(std::int16_t rule, Currency due)
{
    switch (rule) {
    case OpenWhenOwing: return due > Currency();
    case OpenUnlessSettled: return due != Currency();
    case AlwaysClosed: return false;
    default: return true;
    }
}

} // namespace

bool OVBill::closesAtFinish() const
{
    const Currency due = customer_->PreviousAmount + rTotalAmount_ - customer_->TotalPayment();
    const auto profile = logonProfile();
    const std::int16_t rule = profile ? profile->placeOpenBill : std::int16_t{AlwaysOpen};
    return !leftOpen(rule, due);
}

FinishedBill OVBill::finishedBill(bool open) const
{
    FinishedBill finish;
    finish.billId = billId_;
    finish.lineId = billingDetailId_;
    finish.amount = rTotalAmount_;
    finish.unroundedAmount = totalAmount_;
    finish.lineAmount = rAmount_;
    finish.lineUnroundedAmount = amount_;
    finish.wsName = parent_.wsName;
    finish.open = open;
    finish.site = context_.options.gLocalSiteID;
    finish.points = totalPoints_;
    finish.linePoints = cuPoints_;
    finish.minutes = elapsedTime_;
    finish.priceList = priceList_;
    finish.loyalty = loyaltyBill_ != 0;
    finish.employee = context_.shift.employee();
    return finish;
}

// The finish as the bill stands now, which is what the station was shown: a
// store that cannot take it keeps it until it can.
void OVBill::FinishBill()
{
    const bool open = !closesAtFinish();
    Expected<void> finished = Unexpected(Failure{});
    if (billId_ > 0) {
        std::optional<AccountCharge> charge;
        if (!open)
            charge = AccountCharge{CurrentUser(), rTotalAmount_.toDouble(), payment_, totalPoints_};
        BillWrite<FinishedBillState> write(billing_.keptBills, {CurrentUser(), finishedBill(open), charge, bTime_});
        finished = context_.keptWrites.write(write);
    }
    if (!finished)
        context_.report(parent_.wsName, QStringLiteral("The bill %1 could not be finished: ").arg(billId_)
                                            + (finished.error().isSet() ? finished.error().toString() : QString()));
    if (customer_->StoreURLStatistics != 0)
        AddUrlsToDatabase();
}

// Sums that cannot be read are not taken for zero: the bill and its customer
// stay as they were, and the event log has the failure.
void OVBill::UpdateBillService()
{
    const Expected<std::pair<Currency, double>> others = billing_.store.otherLinesSum(billId_);
    if (!others) {
        context_.log(parent_.wsName, QStringLiteral("The bill %1 was not re-totalled: ").arg(billId_)
                                         + others.error().toString());
        return;
    }
    retotal(others->first, others->second);
}

// The segment in force goes on from the other lines and the computer use of the
// earlier segments, so that a later minute keeps both in the total.
void OVBill::retotal(Currency otherAmount, double otherPoints)
{
    prevTotalAmount_ = otherAmount + prevAmount_;
    totalAmount_ = otherAmount + amount_;
    rTotalAmount_ = rRound(amount_) + otherAmount; // only the computer use is rounded
    prevTotalPoints_ = otherPoints + prevPoints_;
    totalPoints_ = otherPoints + cuPoints_;
    tellCustomer();
    if (customer_->UnlimitedCredit())
        remainingTime_ = -1;
    else if (const auto list = priceList())
        remainingTime_ = list->SessionTimeLeft(startupCustomerBalance_, elapsedTime_, loyaltyBill_, totalAmount_);
    SaveBill();
    context_.consoles.UpdateTimeToControl(parent_.wsName, elapsedTime_, priceList_, rTotalAmount_, remainingTime_,
                                          customer_->RemainingAmount().toDouble(), totalPoints_);
    context_.consoles.UpdateOpenBills();
    parent_.TransverAttributes();
}

} // namespace ov
