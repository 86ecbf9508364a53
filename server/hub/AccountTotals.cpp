#include "server/hub/AccountTotals.h"

#include "common/automation/Conversions.h"
#include "server/hub/CustomerBills.h"
#include "server/hub/OVWorkstations.h"
#include "server/sessions/BillStore.h"
#include "server/sessions/BillWrite.h"
#include "server/sessions/BillingServices.h"
#include "server/sessions/OVWorkstation.h"
#include "server/sessions/ServerContext.h"
#include "server/sessions/OVBill.h"
#include "server/sync/SynchCounters.h"

namespace ov {

std::int32_t AccountTotals::UpdateCustomerAccountBalance(const QString& cID, double pAmount, double pPayment,
                                                         double Points, double PointsPayment)
{
    return billing_.store.addToCustomerTotals(cID, pAmount, pPayment, Points, PointsPayment) ? Done : NoSuchCustomer;
}

bool AccountTotals::InsertCustomerAccountUpdate(const QString& cID, double AmountBilled, double AmountPaid,
                                                double AmountPaidPoints, double Points)
{
    StoreChange change(billing_.store);
    return change.commit(insertMovement(cID, AmountBilled, AmountPaid, AmountPaidPoints, Points)).has_value();
}

Expected<void> AccountTotals::insertMovement(const QString& cID, double billed, double paid, double pointsPaid,
                                                double pointsAwarded)
{
    return insertMovementAt(billing_, context_.options.gLocalSiteID, cID, billed, paid, pointsPaid, pointsAwarded);
}

Expected<void> AccountTotals::insertMovementAt(BillingServices& billing, const QString& site, const QString& cID,
                                               double billed, double paid, double pointsPaid, double pointsAwarded)
{
    const Expected<std::int32_t> synchId = billing.counters.nextAccountUpdateSynchID();
    if (!synchId)
        return Unexpected(synchId.error());
    AccountMovement movement;
    movement.customer = cID;
    movement.synchId = *synchId;
    movement.pointsPaid = pointsPaid;
    movement.billed = billed;
    movement.paid = paid;
    movement.site = site;
    movement.pointsAwarded = pointsAwarded;
    return billing.store.insertAccountMovement(movement);
}

Expected<void> AccountTotals::moveAccount(const QString& cID, double billed, double paid, double pointsAwarded,
                                             double pointsPaid)
{
    return moveAccountAt(billing_, context_.options.gLocalSiteID, cID, billed, paid, pointsAwarded, pointsPaid);
}

Expected<void> AccountTotals::moveAccountAt(BillingServices& billing, const QString& site, const QString& cID,
                                            double billed, double paid, double pointsAwarded, double pointsPaid)
{
    const Expected<void> totals = billing.store.addToCustomerTotals(cID, billed, paid, pointsAwarded, pointsPaid);
    if (!totals)
        return totals;
    return insertMovementAt(billing, site, cID, billed, paid, pointsPaid, pointsAwarded);
}

// Each session left running becomes an open bill with its own id, as a kept
// write: one the store cannot take now (another program holds its write lock)
// is in the journal at once and written as soon as the store takes writes,
// never left for another start. A row refused for a fault of its own stays as
// it was for the next start.
void AccountTotals::MakeBillsAndAccountsTotals()
{
    for (const std::int32_t id : billing_.store.runningSessionBills()) {
        BillWrite<LeftBillState> write(billing_.keptBills, leftBill(id));
        const Expected<void> stored = context_.keptWrites.write(write);
        if (!stored)
            context_.report(QStringLiteral("Server"), QStringLiteral("The running bill %1 could not be stored: %2")
                                                          .arg(id)
                                                          .arg(stored.error().toString()));
    }
}

// The bill as the store holds it, for the desk to read should it be kept.
LeftBillState AccountTotals::leftBill(std::int32_t id) const
{
    LeftBillState left;
    left.billId = id;
    left.site = context_.options.gLocalSiteID;
    if (const std::optional<StoredBill> bill = billing_.store.bill(id)) {
        left.customer = bill->bCustomer;
        left.start = bill->bTime;
        left.wsName = bill->bWsName;
        left.amount = bill->bAmount;
    }
    if (const std::optional<ComputerUseLine> line = billing_.store.computerUseLine(id))
        left.minutes = line->bdServiceQuantity;
    return left;
}

void AccountTotals::ResetBillingHistory(const QString& CustomerID)
{
    BillStore& store = billing_.store;
    StoreChange change(store);
    Expected<void> reset = store.resetCustomerTotals(CustomerID);
    if (reset)
        reset = store.closeOpenBillsOf(CustomerID);
    (void)change.commit(reset);
}

double AccountTotals::CustomerAmount(const OVWorkstations& hub, const QString& CustomerID)
{
    Currency sum;
    for (const auto& bill : customerBills(hub, CustomerID))
        sum += bill->TotalAmount();
    return sum.toDouble();
}

bool AccountTotals::UserProperties(const Variant& ID, Variant& Password, Variant& credit, Variant& MemberCredit)
{
    Password = Variant(QString());
    credit = Variant(std::int16_t(0));
    MemberCredit = Variant(std::int16_t(0));
    const RecordsetPtr row = billing_.store.customerRow(textOf(ID));
    if (!row->isOpen() || row->eof())
        return false;
    credit = row->value(QStringLiteral("cCredit"));
    const auto paid = toCurrency(row->value(QStringLiteral("cTotalPayment")));
    const auto billed = toCurrency(row->value(QStringLiteral("cTotalAmount")));
    MemberCredit = Variant(paid && billed ? (*paid - *billed).toDouble() : 0.0);
    return true;
}

} // namespace ov
