// Charging a session bill minute by minute.
#include "server/sessions/OVBill.h"

#include "common/automation/Conversions.h"
#include "common/settings/ChangeLang.h"
#include "server/sessions/BillStore.h"
#include "server/sessions/BillWrite.h"
#include "server/sessions/BillingServices.h"
#include "server/sessions/CurrencyArithmetic.h"
#include "server/sessions/OVCustomer.h"
#include "server/sessions/OVLogonProfile.h"
#include "server/sessions/OVPriceList.h"
#include "server/sessions/OVWorkstation.h"
#include "server/sessions/ServerContext.h"

namespace ov {

namespace {
constexpr std::int16_t UnlimitedText = 3109;
constexpr std::int32_t UnlimitedTime = -1;
} // namespace

struct OVBill::MinuteState {
    std::int32_t elapsedTime, timeLeft, prevElapsedTime, remainingTime;
    Currency totalAmount, amount, prevAmount, prevTotalAmount;
    double prevPoints, cuPoints, totalPoints, prevTotalPoints;
};

OVBill::MinuteState OVBill::keep() const
{
    return {elapsedTime_, timeLeft_, prevElapsedTime_, remainingTime_, totalAmount_, amount_, prevAmount_,
            prevTotalAmount_, prevPoints_, cuPoints_, totalPoints_, prevTotalPoints_};
}

void OVBill::restore(const MinuteState& s)
{
    elapsedTime_ = s.elapsedTime;
    timeLeft_ = s.timeLeft;
    prevElapsedTime_ = s.prevElapsedTime;
    remainingTime_ = s.remainingTime;
    totalAmount_ = s.totalAmount;
    amount_ = s.amount;
    prevAmount_ = s.prevAmount;
    prevTotalAmount_ = s.prevTotalAmount;
    prevPoints_ = s.prevPoints;
    cuPoints_ = s.cuPoints;
    totalPoints_ = s.totalPoints;
    prevTotalPoints_ = s.prevTotalPoints;
}

// A new price list takes over with the minute being charged, which is already
// counted in elapsedTime_: that minute is the new segment's first, so that it
// is charged once, at the new list's price, and not left out of both segments.
void OVBill::startSegment(const QString& name)
{
    priceList_ = name;
    prevTotalAmount_ = totalAmount_;
    prevAmount_ = amount_;
    prevElapsedTime_ = elapsedTime_ - 1;
    prevPoints_ = cuPoints_;
    prevTotalPoints_ = totalPoints_;
}

void OVBill::CalculateAmount()
{
    // A running prepaid block keeps its price list, whatever the profile's grid says by now.
    if (timeLeft_ <= 0) {
        if (const auto profile = logonProfile()) {
            const QString inForce = profile->CurrentPriceList();
            if (priceList_.isEmpty())
                priceList_ = inForce;
            if (inForce != priceList_)
                startSegment(inForce);
        }
    }
    // The end of a resumed bill's own stored part is no earlier session.
    QString lastLogon = customer_->LastLogonDate == billEndDate_ ? QString() : customer_->LastLogonDate;
    const std::int32_t minutes = elapsedTime_ - prevElapsedTime_;
    const auto list = priceList();
    Currency segmentAmount;
    double segmentPoints = 0;
    if (list) {
        segmentAmount = list->CurrentAmount(minutes, timeLeft_, loyaltyBill_, lastLogon);
        if ((customer_->LoyaltyMember & context_.options.gUseLoyaltyProgram) != 0)
            segmentPoints = list->CurrentPoints(minutes, timeLeft_, lastLogon).toDouble();
    }
    totalAmount_ = prevTotalAmount_ + segmentAmount;
    totalPoints_ = segmentPoints + prevTotalPoints_;
    if (customer_->UnlimitedCredit())
        remainingTime_ = UnlimitedTime;
    else if (list)
        remainingTime_ = list->SessionTimeLeft(startupCustomerBalance_, elapsedTime_, loyaltyBill_, totalAmount_);
    amount_ = prevAmount_ + segmentAmount;
    cuPoints_ = segmentPoints + prevPoints_;
}

void OVBill::recomputeRemainingTime()
{
    if (customer_->UnlimitedCredit()) {
        remainingTime_ = UnlimitedTime;
        return;
    }
    if (const auto list = priceList()) {
        Currency balance = startupCustomerBalance_; // a copy: the price list may change it
        remainingTime_ = list->SessionTimeLeft(balance, elapsedTime_, loyaltyBill_, totalAmount_);
    }
}

void OVBill::tellCustomer()
{
    customer_->SessionPoints = totalPoints_;
    customer_->SessionAmount = rTotalAmount_;
}

void OVBill::MeterMinute()
{
    const MinuteState before = keep();
    if (!customer_->UnlimitedCredit()) {
        toLogoff_ = customer_->toLogoff() && timeLeft_ == 0;
        if (toLogoff_)
            return;
    }
    ++elapsedTime_;
    if (timeLeft_ > 0)
        --timeLeft_;
    CalculateAmount();
    rTotalAmount_ = rRound(totalAmount_);
    rAmount_ = rRound(amount_);
    tellCustomer();
    toLogoff_ = customer_->toLogoff();
    if (toLogoff_) {
        restore(before); // the minute the customer cannot pay is taken back
        rAmount_ = rRound(amount_);
        rTotalAmount_ = rRound(totalAmount_);
    } else {
        SaveBill();
    }
    tellCustomer();
    warnBeforeTimeout();
}

void OVBill::warnBeforeTimeout()
{
    const OptionValues& options = context_.options;
    if (options.gTimeoutMessage != 0 && remainingTime_ == options.gTimeoutMessage - 1)
        parent_.SendTimeoutMessage();
    if (options.gTimeoutSound != 0 && remainingTime_ == options.gTimeoutSound - 1)
        parent_.PlayTimeoutSound();
}

// The row and its computer-use line are saved together. A save that the store
// cannot take now waits in KeptWrites until it can (a later minute of the bill
// taking its place); one refused for a fault of its own is rewritten by the
// next minute.
bool OVBill::SaveBill()
{
    if (billId_ <= 0)
        return false;
    BillWrite<RunningBillState> write(billing_.keptBills,
                                      {billId_, billingDetailId_, runningRow(), computerUseRow()});
    return context_.keptWrites.write(write).has_value();
}

QString OVBill::CreditDesc() const
{
    const Currency c = credit_ == OwnCredit ? customer_->credit : roundedOrZero(credit_);
    if (c == Currency::fromWhole(-1))
        return ChangeLang::GetText(UnlimitedText, QStringLiteral("Unlimited"));
    return formatStandard(c.toDouble());
}

} // namespace ov
