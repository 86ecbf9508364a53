#include "server/hub/AccountTotals.h"

#include "common/automation/Conversions.h"
#include "server/hub/CustomerBills.h"
#include "server/hub/OVWorkstations.h"
#include "server/sessions/BillStore.h"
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

// Each session left running becomes an open bill with its own id; a row that
// cannot be stored stays as it was for the next start.
void AccountTotals::MakeBillsAndAccountsTotals()
{
    BillStore& store = billing_.store;
    for (const std::int32_t id : store.runningSessionBills()) {
        StoreChange change(store);
        const Expected<void> stored = change.commit(storeRunningBill(id));
        if (!stored)
            context_.report(QStringLiteral("Server"), QStringLiteral("The running bill %1 could not be stored: %2")
                                                          .arg(id)
                                                          .arg(stored.error().toString()));
    }
}

Expected<void> AccountTotals::storeRunningBill(std::int32_t id)
{
    BillStore& store = billing_.store;
    const Expected<std::int32_t> synchId = billing_.counters.nextBillSynchID();
    if (!synchId)
        return Unexpected(synchId.error());
    const Expected<void> stored = store.storeRunningBill(id, *synchId);
    if (!stored)
        return stored;
    return store.stampLines(id, *synchId, context_.options.gLocalSiteID);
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
