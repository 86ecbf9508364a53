// Bills at the desk and the customers' account totals, handed to their own classes.
#include "server/hub/OVWorkstations.h"

#include "server/hub/AccountTotals.h"
#include "server/hub/BillSettlement.h"
#include "common/automation/Conversions.h"
#include "server/sessions/BillStore.h"
#include "server/sessions/BillingServices.h"
#include "server/sessions/ServerContext.h"

namespace ov {

namespace {
constexpr std::int32_t NoDatabase = 3704;
}

void OVWorkstations::makePaid(std::int32_t ID)
{
    if (context_.billing)
        BillSettlement(*this, *context_.billing).makePaid(ID);
}

void OVWorkstations::BillPayment(std::int32_t ID, double Amount, std::int16_t pCloseBill)
{
    if (context_.billing)
        BillSettlement(*this, *context_.billing).BillPayment(ID, Amount, pCloseBill);
}

void OVWorkstations::CloseBill(std::int32_t ID, const QString& pCustomerId, double pBilled, double pPayment,
                               double AwardedPoints, double AmountPaidPoints)
{
    if (context_.billing)
        BillSettlement(*this, *context_.billing).CloseBill(ID, pCustomerId, pBilled, pPayment, AwardedPoints,
                                                           AmountPaidPoints);
}

void OVWorkstations::ReOPenBill(std::int32_t ID, const QString& pCustomerId, double pBilled, double pPayment,
                                double AwardedPoints, double PointsPayment)
{
    if (context_.billing)
        BillSettlement(*this, *context_.billing).ReOPenBill(ID, pCustomerId, pBilled, pPayment, AwardedPoints,
                                                            PointsPayment);
}

void OVWorkstations::BillCredit(std::int32_t ID, double Amount)
{
    if (context_.billing)
        BillSettlement(*this, *context_.billing).BillCredit(ID, Amount);
}

Variant OVWorkstations::CustomerPayment(const QString& CustomerID, double Amount, QString& ErrorMsg,
                                        std::int32_t* cpBillID, const QString& CustomerGroup)
{
    if (!context_.billing)
        return Variant(NoDatabase);
    return Variant(BillSettlement(*this, *context_.billing).CustomerPayment(CustomerID, Amount, ErrorMsg, cpBillID,
                                                                            CustomerGroup));
}

void OVWorkstations::ResetBillingHistory(const QString& CustomerID)
{
    if (context_.billing)
        AccountTotals(context_, *context_.billing).ResetBillingHistory(CustomerID);
}

Variant OVWorkstations::CustomerAmount(const QString& CustomerID) const
{
    return Variant(AccountTotals::CustomerAmount(*this, CustomerID));
}

bool OVWorkstations::UserProperties(const Variant& ID, Variant& Password, Variant& credit, Variant& MemberCredit)
{
    if (!context_.billing)
        return false;
    return AccountTotals(context_, *context_.billing).UserProperties(ID, Password, credit, MemberCredit);
}

std::int32_t OVWorkstations::UpdateCustomerAccountBalance(const QString& cID, double pAmount, double pPayment,
                                                          double Points, double PointsPayment)
{
    if (!context_.billing)
        return NoDatabase;
    return AccountTotals(context_, *context_.billing).UpdateCustomerAccountBalance(cID, pAmount, pPayment, Points,
                                                                                   PointsPayment);
}

void OVWorkstations::InsertCustomerAccountUpdate(const QString& cID, double AmountBilled, double AmountPaid,
                                                 double AmountPaidPoints, double Points)
{
    if (context_.billing)
        AccountTotals(context_, *context_.billing).InsertCustomerAccountUpdate(cID, AmountBilled, AmountPaid,
                                                                               AmountPaidPoints, Points);
}

void OVWorkstations::MakeBillsAndAccountsTotals()
{
    if (context_.billing)
        AccountTotals(context_, *context_.billing).MakeBillsAndAccountsTotals();
}

DispatchPtr OVWorkstations::OpenBills()
{
    if (!context_.billing->store)
        return nullptr;
    const RecordsetPtr rows = context_.billing->store->openBills();
    return rows->isOpen() ? DispatchPtr(rows) : nullptr;
}

Variant OVWorkstations::UpdateBill(std::int32_t BillId)
{
    if (!context_.billing->store)
        return Variant();
    const RecordsetPtr row = context_.billing->store->billWithMinutes(BillId);
    if (!row->isOpen() || row->eof())
        return Variant(); // no row: nothing to send
    const auto number = [&](const char* column) { return toDouble(row->value(QString::fromLatin1(column))); };
    const auto whole = [&](const char* column) { return toLong(row->value(QString::fromLatin1(column))); };
    const auto text = [&](const char* column) { return textOf(row->value(QString::fromLatin1(column))); };
    const auto id = whole("bID");
    const auto time = toDate(row->value(QStringLiteral("bTime")));
    const auto minutes = number("bdServiceTypeQuantity");
    const auto amount = number("bAmount");
    const auto payment = number("bPayment");
    const auto credit = number("bCredit");
    const auto open = toBoolean(row->value(QStringLiteral("bOpen")));
    const auto shift = whole("bShift");
    // A value that cannot take its declared type fails the call as a whole.
    if (!id || !time || !minutes || !amount || !payment || !credit || !open || !shift)
        return Variant();
    callbacks_.fanOut(QStringLiteral("UpdateBill"),
                      Arguments{Variant(*id), Variant(text("bWsName")), Variant(text("bCustomer")), Variant(*time),
                                Variant(static_cast<std::int32_t>(*minutes)), Variant(*amount), Variant(*payment),
                                Variant(*credit), Variant(*open), Variant(*shift)});
    return Variant();
}

} // namespace ov
