// The late-bound members of the session bill.
#include "server/sessions/OVBill.h"

#include "common/automation/PropertyBinding.h"

namespace ov {

namespace {

template <class F>
void readOnly(MemberTable<OVBill>& table, const QString& name, F read)
{
    table.get(name, [read](OVBill& bill, Arguments&) { return DispatchResult(Variant(read(bill))); });
}

} // namespace

const MemberTable<OVBill>& OVBill::members()
{
    static const MemberTable<OVBill> table = [] {
        MemberTable<OVBill> t(QStringLiteral("OVBill"));
        publicVariable(t, QStringLiteral("BillId"), &OVBill::billId_);
        publicVariable(t, QStringLiteral("LogonTime"), &OVBill::logonTime_);
        publicVariable(t, QStringLiteral("TimeLeft"), &OVBill::timeLeft_);
        publicVariable(t, QStringLiteral("bTime"), &OVBill::bTime_);
        publicVariable(t, QStringLiteral("TotalAmount"), &OVBill::totalAmount_);
        publicVariable(t, QStringLiteral("rTotalAmount"), &OVBill::rTotalAmount_);
        publicVariable(t, QStringLiteral("Payment"), &OVBill::payment_);
        publicVariable(t, QStringLiteral("credit"), &OVBill::credit_);
        publicVariable(t, QStringLiteral("ElapsedTime"), &OVBill::elapsedTime_);
        publicVariable(t, QStringLiteral("Amount"), &OVBill::amount_);
        publicVariable(t, QStringLiteral("rAmount"), &OVBill::rAmount_);
        publicVariable(t, QStringLiteral("PriceList"), &OVBill::priceList_);
        publicVariable(t, QStringLiteral("BillingDetailID"), &OVBill::billingDetailId_);
        publicVariable(t, QStringLiteral("toLogoff"), &OVBill::toLogoff_);
        publicVariable(t, QStringLiteral("RemainingTime"), &OVBill::remainingTime_);
        publicVariable(t, QStringLiteral("StartupCustomerBalance"), &OVBill::startupCustomerBalance_);
        publicVariable(t, QStringLiteral("GenerateQLTBill"), &OVBill::generateQLTBill_);
        publicVariable(t, QStringLiteral("TotalPoints"), &OVBill::totalPoints_);
        publicVariable(t, QStringLiteral("prevTotalPoints"), &OVBill::prevTotalPoints_);
        publicVariable(t, QStringLiteral("cuPoints"), &OVBill::cuPoints_);
        publicVariable(t, QStringLiteral("prevPoints"), &OVBill::prevPoints_);
        publicVariable(t, QStringLiteral("LoyaltyBill"), &OVBill::loyaltyBill_);
        readOnly(t, QStringLiteral("BIllingRate"), [](OVBill& b) { return b.BIllingRate(); });
        readOnly(t, QStringLiteral("CurrentPriceListType"), [](OVBill&) { return std::int16_t(0); });
        readOnly(t, QStringLiteral("CurrentUser"), [](OVBill& b) { return b.CurrentUser(); });
        readOnly(t, QStringLiteral("CanChangePassword"), [](OVBill& b) { return b.currCustomer()->CanChangePassword(); });
        readOnly(t, QStringLiteral("RateGroup"), [](OVBill& b) { return b.RateGroup(); });
        readOnly(t, QStringLiteral("CreditDesc"), [](OVBill& b) { return b.CreditDesc(); });
        t.method(QStringLiteral("rRound"), [](OVBill& b, Arguments& a) {
            const auto value = argumentAs<Currency>(a, 0);
            return value ? DispatchResult(Variant(b.rRound(*value))) : typeMismatch(QStringLiteral("rRound"));
        });
        action(t, QStringLiteral("UpdateBillService"), &OVBill::UpdateBillService);
        t.method(QStringLiteral("UrlNavigation"), [](OVBill& b, Arguments& a) {
            b.UrlNavigation(argumentAs<QString>(a, 0).value_or(QString()));
            return DispatchResult();
        });
        action(t, QStringLiteral("AddUrlsToDatabase"), &OVBill::AddUrlsToDatabase);
        t.method(QStringLiteral("AddQLTPrintingBill"), [](OVBill& b, Arguments& a) {
            const auto id = argumentAs<std::int32_t>(a, 0);
            const auto quantity = argumentAs<double>(a, 4);
            const auto rate = optionalArgumentAs<Currency>(a, 5, Currency::fromWhole(-1));
            if (!id || !quantity || !rate)
                return typeMismatch(QStringLiteral("AddQLTPrintingBill"));
            b.AddQLTPrintingBill(*id, argumentAs<QString>(a, 1).value_or(QString()),
                                 argumentAs<QString>(a, 2).value_or(QString()),
                                 argumentAs<QString>(a, 3).value_or(QString()), *quantity, *rate);
            return DispatchResult();
        });
        return t;
    }();
    return table;
}

} // namespace ov
