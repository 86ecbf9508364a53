// Opening and resuming a session bill, and its rounding.
#include "server/sessions/OVBill.h"

#include "common/automation/Conversions.h"
#include "common/settings/ChangeLang.h"
#include "server/sessions/BillStore.h"
#include "server/sessions/BillingServices.h"
#include "server/sessions/CurrencyArithmetic.h"
#include "server/sessions/OVCustomer.h"
#include "server/sessions/OVLogonProfiles.h"
#include "server/sessions/OVPriceLists.h"
#include "server/sessions/OVWorkstation.h"
#include "server/sessions/ServerContext.h"
#include "server/sessions/SessionAccount.h"

namespace ov {

namespace {
constexpr std::int16_t ComputerUseText = 3356;
constexpr std::int16_t MinutesText = 711;
constexpr int SecondsPerMinute = 60;
} // namespace

OVBill::OVBill(ServerContext& context, BillingServices& billing, OVWorkstation& parent,
               std::shared_ptr<OVCustomer> customer)
    : context_(context), billing_(billing), parent_(parent), customer_(std::move(customer)),
      sessionCustomer_(std::make_shared<SessionAccount>(customer_))
{
}

OVBill::~OVBill() = default;

QString OVBill::CurrentUser() const
{
    return customer_ ? customer_->CustomerID : QString();
}

QString OVBill::RateGroup() const
{
    return customer_ ? customer_->RateGroup : QString();
}

std::shared_ptr<OVLogonProfile> OVBill::logonProfile() const
{
    if (!billing_.logonProfiles)
        return nullptr;
    return billing_.logonProfiles->Item(Variant(OVLogonProfiles::keyOf(RateGroup(), parent_.WorkstationGroup)));
}

std::shared_ptr<OVPriceList> OVBill::priceList() const
{
    return billing_.priceLists ? billing_.priceLists->Item(Variant(priceList_)) : nullptr;
}

// Amounts go to the nearest multiple of the step, halves upward, never below the
// start-up fee. The quotient is formed exactly in ten-thousandths, so an amount
// halfway between two steps always goes up.
Currency OVBill::rRound(Currency rData) const
{
    Currency result = rData;
    if (billRoundTo_.raw() != 0) {
        const Currency half = Currency::fromDouble(billRoundTo_.toDouble() / 2).value_or(Currency());
        const std::int64_t steps = (rData + half).raw() / billRoundTo_.raw();
        result = Currency::fromRaw(steps * billRoundTo_.raw());
    }
    return result < billStartUpFee_ ? billStartUpFee_ : result;
}

void OVBill::openFromProfile()
{
    prevAmount_ = prevTotalAmount_ = Currency();
    prevElapsedTime_ = 0;
    prevPoints_ = prevTotalPoints_ = 0;
    billRoundTo_ = billStartUpFee_ = Currency();
    if (const auto profile = logonProfile()) {
        billRoundTo_ = profile->RoundTo;
        billStartUpFee_ = profile->StartUpFee;
        priceList_ = profile->CurrentPriceList();
        loyaltyBill_ = profile->LoyaltyGroup;
    }
}

void OVBill::startNew()
{
    billId_ = 0;
    logonTime_ = bTime_ = AutomationDate::fromDateTime(context_.clock->now());
    elapsedTime_ = 0;
    totalAmount_ = amount_ = Currency();
    timeLeft_ = 0;
    cuPoints_ = totalPoints_ = 0;
    billEndDate_.clear();
}

void OVBill::resumeFrom(const StoredBill& row, const ComputerUseLine* line)
{
    billId_ = row.bID;
    loyaltyBill_ = row.bIsLoyaltyBill ? -1 : 0;
    totalAmount_ = loyaltyBill_ ? row.bLPUnroundedAmount : row.bUnroundedAmount;
    rTotalAmount_ = rRound(totalAmount_);
    timeLeft_ = row.bTimeLeft;
    bTime_ = row.bTime;
    totalPoints_ = row.bLoyaltyPoints;
    elapsedTime_ = 0;
    amount_ = Currency();
    cuPoints_ = 0;
    if (line) {
        billingDetailId_ = line->bdID;
        logonTime_ = line->bdServiceStartupTime;
        elapsedTime_ = line->bdServiceQuantity;
        amount_ = loyaltyBill_ ? line->bdLPUnroundedAmount : line->bdUnroundedAmount;
        cuPoints_ = line->bdLoyaltyPoints;
    }
    rAmount_ = rRound(amount_);
    prevTotalAmount_ = rTotalAmount_ - rAmount_;
    prevTotalPoints_ = totalPoints_ - cuPoints_;
    billEndDate_ = formatGeneralDate(bTime_.addSeconds(qint64(elapsedTime_) * SecondsPerMinute));
}

OVBill::Opening OVBill::NewBill(std::int32_t bBillId, double pCredit, double pPayment)
{
    toLogoff_ = false;
    // Only an open stored bill of this very customer is resumed: a closed bill
    // or another customer's would otherwise be charged again.
    std::optional<StoredBill> stored;
    std::optional<ComputerUseLine> line;
    if (bBillId > 0) {
        stored = billing_.store.bill(bBillId);
        if (stored && (!stored->isOpenBill() || stored->bCustomer.compare(CurrentUser(), Qt::CaseInsensitive) != 0))
            stored.reset();
        if (stored)
            line = billing_.store.computerUseLine(stored->bID);
    }
    openFromProfile();
    if (stored)
        resumeFrom(*stored, line ? &*line : nullptr);
    else
        startNew();
    credit_ = pCredit;
    payment_ = pPayment;

    ++elapsedTime_;
    startupCustomerBalance_ = customer_->RemainingAmount();
    CalculateAmount();
    rTotalAmount_ = rRound(totalAmount_);
    rAmount_ = rRound(amount_);
    customer_->SessionAmount = rTotalAmount_;
    customer_->SessionPayment = roundedOrZero(payment_);
    customer_->SessionPoints = totalPoints_;
    if (customer_->toLogoff()) {
        toLogoff_ = true;
        return Opening::CannotPay;
    }
    if (!writeOpening(stored.has_value()))
        return Opening::NotStored;
    urls_.clear();
    hasUrlList_ = true;
    return Opening::Opened;
}

RunningBillRow OVBill::runningRow() const
{
    RunningBillRow row;
    row.amount = rTotalAmount_;
    row.unroundedAmount = totalAmount_;
    row.payment = payment_;
    row.loyalty = loyaltyBill_ != 0;
    row.customer = CurrentUser();
    row.time = bTime_;
    row.wsName = parent_.wsName;
    row.timeLeft = timeLeft_;
    row.credit = credit_;
    row.customerGroup = RateGroup();
    row.site = context_.options.gLocalSiteID;
    row.points = totalPoints_;
    row.shift = context_.shift.id();
    row.employee = context_.shift.employee();
    return row;
}

ComputerUseRow OVBill::computerUseRow() const
{
    ComputerUseRow line;
    line.bill = billId_;
    line.description = ChangeLang::GetText(ComputerUseText, QStringLiteral("Computer Use"));
    line.start = logonTime_;
    line.minutes = elapsedTime_;
    line.unit = ChangeLang::GetText(MinutesText, QStringLiteral("Minutes"));
    line.priceList = priceList_;
    line.amount = rAmount_;
    line.unroundedAmount = amount_;
    line.loyalty = loyaltyBill_ != 0;
    line.wsName = parent_.wsName;
    line.site = context_.options.gLocalSiteID;
    line.points = cuPoints_;
    return line;
}

// The bill row and its computer-use line are written together or not at all; a
// bill that could not be stored is never metered.
bool OVBill::writeOpening(bool resumed)
{
    StoreChange change(billing_.store);
    const Expected<void> written = change.commit(resumed ? rewriteOpening() : addOpening());
    if (written)
        return true;
    context_.log(QStringLiteral("N/A"),
                 QStringLiteral("ADO ERROR - Source: Billing Description: ") + written.error().toString());
    if (!resumed)
        billId_ = billingDetailId_ = 0;
    return false;
}

Expected<void> OVBill::rewriteOpening()
{
    const ComputerUseRow line = computerUseRow();
    const Expected<void> row = billing_.store.rewriteRunningBill(billId_, runningRow());
    if (!row)
        return row;
    if (billingDetailId_ > 0)
        return billing_.store.rewriteComputerUseLine(billingDetailId_, line);
    return addComputerUseLine(line);
}

Expected<void> OVBill::addOpening()
{
    const Expected<std::int32_t> id = billing_.store.addRunningBill(runningRow());
    billId_ = id.value_or(0);
    if (!id)
        return Unexpected(id.error());
    return addComputerUseLine(computerUseRow());
}

Expected<void> OVBill::addComputerUseLine(const ComputerUseRow& line)
{
    const Expected<std::int32_t> lineId = billing_.store.addComputerUseLine(line);
    billingDetailId_ = lineId.value_or(0);
    if (!lineId)
        return Unexpected(lineId.error());
    return {};
}

} // namespace ov
