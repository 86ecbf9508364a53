#include "server/hub/BillSettlement.h"

#include "common/automation/Conversions.h"
#include "server/datastore/StoredValue.h"
#include "server/hub/AccountTotals.h"
#include "server/hub/CustomerBills.h"
#include "server/hub/OVWorkstations.h"
#include "server/sessions/BillStore.h"
#include "server/sessions/BillingServices.h"
#include "server/sessions/CurrencyArithmetic.h"
#include "server/sessions/OVBill.h"
#include "server/sessions/OVCustomer.h"
#include "server/sessions/OVCustomers.h"
#include "server/sessions/OVWorkstation.h"
#include "server/sessions/ServerContext.h"
#include "server/sync/SiteExchange.h"
#include "server/sync/SynchCounters.h"

#include <optional>

namespace ov {

namespace {

const QString LogSource = QStringLiteral("Server");

// An amount the store's money column cannot hold, as its statement would refuse it.
std::optional<Failure> outOfRange(double amount)
{
    const Variant asked(amount);
    if (!StoredValues::beyondRange(asked) && toCurrency(asked))
        return std::nullopt;
    return Failure{StoreErrors::Overflow, LogSource,
                   QStringLiteral("The value %1 is out of range for the parameter 'pAmount'.").arg(textOf(asked))};
}

// What the loop's statements meet while the compaction makes its copy.
Failure compacting()
{
    return {StoreErrors::ObjectClosed, LogSource, QStringLiteral("the database file is being compacted")};
}

} // namespace

BillSettlement::BillSettlement(OVWorkstations& hub, BillingServices& billing, SiteExchange& exchange)
    : hub_(hub), context_(hub.context()), billing_(billing), exchange_(exchange), duringCopy_(billing.store)
{
}

void BillSettlement::forSessionsOf(std::int32_t ID, const std::function<void(OVWorkstation&, OVBill&)>& change)
{
    for (const auto& ws : hub_.snapshot())
        if (const auto bill = ws->runningBill(); bill && bill->BillId() == ID)
            change(*ws, *bill);
}

void BillSettlement::refreshSession(OVWorkstation& ws, OVBill& bill)
{
    bill.recomputeRemainingTime();
    ws.TransverAttributes();
    context_.consoles.UpdateStateToControl(ws.wsName, 0);
}

// The bill row, its lines' stamps, the counter and the customer's totals and
// movement, together. A bill whose customer row is gone still closes, with its
// movement: only the totals, which have no row to live in, are left out. A
// customer row that cannot be read is no missing one: nothing closes then.
Expected<void> BillSettlement::closeRow(std::int32_t ID, const QString& customer, double billed, double paid,
                                        double points, double pointsPaid)
{
    BillStore& store = billing_.store;
    const std::optional<StoredBill> row = store.bill(ID);
    if (!row || !row->isOpenBill())
        return refused(row && row->isClosed() ? QStringLiteral("Bill %1 is already closed.").arg(ID)
                                              : QStringLiteral("Bill %1 is not an open bill.").arg(ID));
    const Expected<bool> customerKnown = store.customerExists(customer);
    if (!customerKnown)
        return refused(QStringLiteral("Bill %1 was not closed: customer %2 could not be read: %3")
                           .arg(ID)
                           .arg(customer, customerKnown.error().toString()));
    const bool customerMissing = !*customerKnown;
    StoreChange change(store);
    const Expected<void> closed =
        change.commit(closeSteps(ID, customer, customerMissing, {billed, paid, points, pointsPaid}));
    if (!closed)
        return closed;
    if (customerMissing)
        context_.log(LogSource, QStringLiteral("Bill %1 was closed, but the totals of customer %2 could not move:"
                                               " the customer no longer exists.")
                                    .arg(ID)
                                    .arg(customer));
    return {};
}

// A refusal goes to the event log, as it always has, and back to the caller.
Unexpected<Failure> BillSettlement::refused(const QString& why)
{
    context_.log(LogSource, why);
    return Unexpected(Failure{NotStored, QStringLiteral("OVWorkstations"), why});
}

Expected<void> BillSettlement::closeSteps(std::int32_t ID, const QString& customer, bool customerMissing,
                                             const Amounts& a)
{
    BillStore& store = billing_.store;
    const Expected<std::int32_t> synchId = billing_.counters.nextBillSynchID();
    if (!synchId)
        return Unexpected(synchId.error());
    Expected<void> step = store.closeBill(ID, *synchId);
    if (step)
        step = store.stampLines(ID, *synchId, context_.options.gLocalSiteID);
    if (!step)
        return step;
    AccountTotals totals(context_, billing_);
    return customerMissing ? totals.insertMovement(customer, a.billed, a.paid, a.pointsPaid, a.points)
                           : totals.moveAccount(customer, a.billed, a.paid, a.points, a.pointsPaid);
}

Expected<void> BillSettlement::CloseBill(std::int32_t ID, const QString& pCustomerId, double pBilled,
                                         double pPayment, double AwardedPoints, double AmountPaidPoints)
{
    if (!context_.shift.isOpen())
        return {};
    const Expected<void> closed = closeRow(ID, pCustomerId, pBilled, pPayment, AwardedPoints, AmountPaidPoints);
    if (!closed)
        return closed;
    context_.consoles.UpdateOpenBills();
    return {};
}

Expected<void> BillSettlement::makePaid(std::int32_t ID)
{
    if (!context_.shift.isOpen())
        return {};
    const std::optional<StoredBill> row = billing_.store.bill(ID);
    if (!row)
        return refused(QStringLiteral("Bill %1 was not closed: it is missing.").arg(ID));
    if (!row->settleable)
        return refused(QStringLiteral("Bill %1 was not closed: its amounts cannot be read.").arg(ID));
    return CloseBill(ID, row->bCustomer, row->bAmount.toDouble(), row->bPayment.toDouble(), row->bLoyaltyPoints,
                     row->bLPPayment);
}

// A closed bill is changed only by reopening it first, so that the customer's
// totals always match his closed bills; a running session's row stays open.
Expected<void> BillSettlement::BillPayment(std::int32_t ID, double Amount, std::int16_t pCloseBill)
{
    if (!context_.shift.isOpen())
        return {};
    if (duringCopy_.isOpen())
        return keepBillPayment(ID, Amount, pCloseBill);
    BillStore& store = billing_.store;
    const Expected<std::optional<StoredBill>> read = store.storedBill(ID);
    if (!read)
        return refused(QStringLiteral("No payment was taken for bill %1: it cannot be read now (%2). Take the "
                                      "payment again once the database answers.")
                           .arg(ID)
                           .arg(read.error().description));
    const std::optional<StoredBill>& row = *read;
    if (!row || row->isClosed())
        return refused(QStringLiteral("No payment was taken for bill %1: it is closed or missing.").arg(ID));
    const bool closing = pCloseBill != 0 && row->isOpenBill() && row->settleable;
    {
        StoreChange change(store);
        Expected<void> done;
        if (closing)
            done = closeRow(ID, row->bCustomer, row->bAmount.toDouble(), Amount, row->bLoyaltyPoints, row->bLPPayment);
        const Expected<void> paid = change.commit(done ? store.billPayment(ID, Amount, !closing) : done);
        if (!paid)
            return paid;
    }
    if (closing)
        context_.consoles.UpdateOpenBills();
    forSessionsOf(ID, [&](OVWorkstation& ws, OVBill& bill) {
        OVCustomer& customer = bill.account();
        bill.setPayment(Amount);
        bill.setStartupCustomerBalance(bill.StartupCustomerBalance() - customer.SessionPayment + roundedOrZero(Amount));
        customer.SessionPayment = roundedOrZero(Amount);
        customer.SessionPoints = row->bLoyaltyPoints;
        refreshSession(ws, bill);
    });
    if (row->bIsBill)
        context_.consoles.UpdateOpenBills();
    return {};
}

// A stored bill open at the desk, as the file held it when the copy began and
// the payments meanwhile left it: its payment (and close) kept on disk before
// the desk is answered. A running session's bill is read from the file, which
// cannot be read now: refused, saying nothing was taken.
Expected<void> BillSettlement::keepBillPayment(std::int32_t ID, double Amount, std::int16_t pCloseBill)
{
    const StoredBill* row = duringCopy_.openBill(ID);
    if (!row)
        return refused(QStringLiteral("No payment was taken for bill %1: the database file is being compacted, and "
                                      "meanwhile only a bill open at the desk when it began takes a payment. Take "
                                      "the payment again once the compaction has answered.")
                           .arg(ID));
    if (const std::optional<Failure> range = outOfRange(Amount))
        return Unexpected(*range);
    BillPaymentState state{ID,
                           row->bCustomer,
                           row->bTime,
                           Amount,
                           pCloseBill != 0 && row->settleable,
                           row->bAmount.toDouble(),
                           row->bLoyaltyPoints,
                           row->bLPPayment,
                           context_.options.gLocalSiteID};
    const Expected<void> kept = context_.keptWrites.keepDurably(billing_.keptBills.kept(state), compacting());
    if (!kept)
        return refused(QStringLiteral("No payment was taken for bill %1: the database file is being compacted and "
                                      "the payment could not be kept on disk until it is done (%2). Take the payment "
                                      "again once the compaction has answered.")
                           .arg(ID)
                           .arg(kept.error().description));
    duringCopy_.billPaid(ID, Amount, state.closing);
    context_.consoles.UpdateOpenBills();
    return {};
}

// The bill keeps what the desk granted, the marker for the account's own
// credit included; the session spends the credit that stands for. Any other
// amount below zero is a limit under the payments, as the desk may set it.
Expected<void> BillSettlement::BillCredit(std::int32_t ID, double Amount)
{
    if (!context_.shift.isOpen())
        return {};
    if (const Expected<void> granted = billing_.store.billCredit(ID, Amount); !granted)
        return granted;
    forSessionsOf(ID, [&](OVWorkstation& ws, OVBill& bill) {
        OVCustomer& customer = bill.account();
        const Currency granted = Amount == OVBill::OwnCredit ? customer.accountCredit() : roundedOrZero(Amount);
        bill.setStartupCustomerBalance(balanceWithCredit(bill, granted));
        bill.setCredit(Amount);
        customer.credit = granted;
        refreshSession(ws, bill);
    });
    return {};
}

// The session's starting balance with another credit instead of the one it
// had. Unlimited credit is a marker, not money: the balance under it is the
// marker itself, as the logon gives it, and the one it replaces is worked out
// from the account's money as the logon works it out (a loyalty account
// spends its credit only).
Currency BillSettlement::balanceWithCredit(const OVBill& bill, Currency granted)
{
    const OVCustomer& customer = bill.account();
    if (granted == OVCustomer::UnlimitedCreditValue)
        return OVCustomer::UnlimitedCreditValue;
    if (!customer.UnlimitedCredit())
        return bill.StartupCustomerBalance() - customer.credit + granted;
    const Currency paid = customer.LoyaltyAccount != 0 ? Currency() : customer.TotalPayment();
    return paid - customer.PreviousAmount + granted;
}

Expected<void> BillSettlement::ReOPenBill(std::int32_t ID, const QString& pCustomerId, double pBilled,
                                          double pPayment, double AwardedPoints, double PointsPayment)
{
    BillStore& store = billing_.store;
    const std::optional<StoredBill> row = store.bill(ID);
    if (!row || !row->isClosed())
        return refused(QStringLiteral("Bill %1 is not a closed bill and was not reopened.").arg(ID));
    StoreChange change(store);
    Expected<void> reopened = store.reopenBill(ID);
    if (reopened)
        reopened = AccountTotals(context_, billing_).moveAccount(pCustomerId, -pBilled, -pPayment, -AwardedPoints,
                                                                -PointsPayment);
    if (const Expected<void> kept = change.commit(reopened); !kept)
        return kept;
    context_.consoles.UpdateOpenBills();
    exchange_.billReopened(ID);
    return {};
}

std::int32_t BillSettlement::CustomerPayment(const QString& CustomerID, double Amount, QString& ErrorMsg,
                                             std::int32_t* cpBillID, const QString& CustomerGroup)
{
    if (duringCopy_.isOpen())
        return keepPayment(CustomerID, Amount, ErrorMsg, cpBillID, CustomerGroup);
    StoreChange change(billing_.store);
    const Expected<std::int32_t> id = addPayment(CustomerID, Amount, CustomerGroup);
    const Expected<void> paid = change.commit(id);
    if (!paid) {
        // An amount out of range is the page's own error: its number and text as they are.
        if (paid.error().code == StoreErrors::Overflow) {
            ErrorMsg = paid.error().description;
            return StoreErrors::Overflow;
        }
        ErrorMsg = paid.error().code == StoreErrors::NoCurrentRecord ? QStringLiteral("Unknown customer account.")
                                                                     : paid.error().toString();
        // The store takes no writes for now (its file restored, say): the desk takes the money again later.
        if (StoreErrors::storeCannotWrite(paid.error()))
            ErrorMsg = QStringLiteral("No payment was taken: the database takes no writes now (%1). Take the "
                                      "payment again once it does.")
                           .arg(paid.error().description);
        return NotStored;
    }
    tookPayment(CustomerID, Amount, *id, cpBillID);
    return 0;
}

// Answered once it is in the journal on disk, with the id its row gets when
// the new file is in place; refused, saying nothing was taken, otherwise.
std::int32_t BillSettlement::keepPayment(const QString& customer, double amount, QString& ErrorMsg,
                                         std::int32_t* cpBillID, const QString& group)
{
    if (const std::optional<Failure> range = outOfRange(amount)) {
        ErrorMsg = range->description;
        return StoreErrors::Overflow;
    }
    if (!duringCopy_.knows(customer)) {
        ErrorMsg = QStringLiteral("No payment was taken: the database file is being compacted, and no account's id "
                                  "is %1 as the database spells it. Take the payment again once the compaction has "
                                  "answered.")
                       .arg(customer);
        return NotStored;
    }
    PaymentRow row = paymentRow(customer, amount, group);
    row.id = duringCopy_.handOutId();
    const Expected<void> kept = context_.keptWrites.keepDurably(billing_.keptBills.kept(PaymentState{row}), compacting());
    if (!kept) {
        ErrorMsg = QStringLiteral("No payment was taken: the database file is being compacted and the payment could "
                                  "not be kept on disk until it is done (%1). Take the payment again once the "
                                  "compaction has answered.")
                       .arg(kept.error().description);
        return NotStored;
    }
    tookPayment(customer, amount, row.id, cpBillID);
    return 0;
}

void BillSettlement::tookPayment(const QString& customer, double amount, std::int32_t id, std::int32_t* cpBillID)
{
    if (cpBillID)
        *cpBillID = id;
    const auto logged = std::dynamic_pointer_cast<OVCustomers>(hub_.loggedCustomers);
    if (logged && logged->Item(Variant(customer)))
        for (const auto& bill : customerBills(hub_, customer))
            bill->account().PreviousPayment += roundedOrZero(amount);
}

void BillSettlement::copyBegins()
{
    if (const Expected<void> opened = duringCopy_.open(); !opened)
        context_.report(LogSource, QStringLiteral("While the database is compacted the desk's payments are refused: "
                                                  "the accounts could not be read (%1).")
                                       .arg(opened.error().description));
}

PaymentRow BillSettlement::paymentRow(const QString& customer, double amount, const QString& group) const
{
    PaymentRow row;
    row.customer = customer;
    row.amount = amount;
    row.shift = context_.shift.id();
    row.time = AutomationDate::fromDateTime(context_.clock->now());
    row.customerGroup = group;
    row.site = context_.options.gLocalSiteID;
    row.employee = context_.shift.employee();
    return row;
}

// The payment row, the counter and the customer's totals and movement.
Expected<std::int32_t> BillSettlement::addPayment(const QString& customer, double amount, const QString& group)
{
    const Expected<std::int32_t> synchId = billing_.counters.nextBillSynchID();
    if (!synchId)
        return Unexpected(synchId.error());
    PaymentRow row = paymentRow(customer, amount, group);
    row.synchId = *synchId;
    const Expected<std::int32_t> id = billing_.store.addPaymentRow(row);
    if (!id)
        return id;
    const Expected<void> moved = AccountTotals(context_, billing_).moveAccount(customer, 0, amount, 0, 0);
    if (!moved)
        return Unexpected(moved.error());
    return id;
}

} // namespace ov
