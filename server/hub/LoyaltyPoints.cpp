#include "server/hub/LoyaltyPoints.h"

#include "common/automation/AutomationDate.h"
#include "common/settings/ChangeLang.h"
#include "server/datastore/RowReader.h"
#include "server/datastore/TableColumns.h"
#include "server/hub/AccountTotals.h"
#include "server/hub/BillLines.h"
#include "server/hub/CustomerBills.h"
#include "server/datastore/ReaderRows.h"
#include "server/hub/OVWorkstations.h"
#include "server/hub/Tickets.h"
#include "server/sessions/BillStore.h"
#include "server/sessions/BillingServices.h"
#include "server/sessions/CurrencyArithmetic.h"
#include "server/sessions/CustomerCredentials.h"
#include "server/sessions/OVBill.h"
#include "server/sessions/OVCustomer.h"
#include "server/sessions/OVCustomers.h"
#include "server/sessions/OVWorkstation.h"
#include "server/sessions/ServerContext.h"
#include "server/sync/SynchCounters.h"

namespace ov {

using namespace Qt::StringLiterals;

namespace {
constexpr std::int16_t LoyaltyTicketText = 2125;

LineRefusal refusal(std::int16_t code, const char* english)
{
    return {code, ChangeLang::GetText(code, QString::fromLatin1(english))};
}
} // namespace

LoyaltyPoints::LoyaltyPoints(OVWorkstations& hub, BillingServices& billing, Tickets& tickets)
    : hub_(hub), context_(hub.context()), billing_(billing), tickets_(tickets)
{
}

// A quantity or a price below zero gives points (and money) back: a
// correction at the desk, computed like any payment.
LineOutcome LoyaltyPoints::pay(const Payment& payment)
{
    const RecordsetPtr rs = billing_.store.customerRow(payment.customer);
    double available = 0;
    QString group;
    if (hasRow(rs).value_or(false)) {
        const RecordsetRow row(rs);
        available = row.getOr(Customers::cAwardedPoints, 0.0) - row.getOr(Customers::cUsedPoints, 0.0);
        group = row.getOr(Customers::CGroup, QString());
    }
    const double points = payment.quantity * payment.priceInPoints;
    // The money value in ten-thousandths, rounded once, half to even.
    const std::optional<Currency> price = Currency::fromDouble(payment.priceInUnits);
    const std::optional<Currency> value = price ? BillLines::lineAmount(*price, payment.quantity) : std::nullopt;
    if (!value)
        return LineRefusal::invalidArgument();
    const double money = value->toDouble();
    if (payment.type == TicketType)
        if (const Expected<void> taken = CustomerCredentials::checkNewAccount(payment.ticketId, payment.ticketPassword,
                                                                                    context_.codePage);
            !taken)
            return LineRefusal{static_cast<std::int16_t>(taken.error().code), taken.error().description};
    if (!context_.shift.isOpen())
        return refusal(NoShift, "No shift is active!");
    if (available < points)
        return refusal(NotEnoughPoints, "The customer account doesn't have enough points");
    StoreChange change(billing_.store);
    const Expected<void> paid = change.commit(paySteps(payment, group, points, money));
    if (!paid)
        return LineRefusal::notStored(paid.error());
    tellSessions(payment.customer, points, money);
    return std::nullopt;
}

Expected<void> LoyaltyPoints::paySteps(const Payment& payment, const QString& group, double points, double money)
{
    if (payment.type == TicketType) {
        const Expected<void> ticket =
            tickets_.saveCard(payment.ticketId, payment.ticketPassword, payment.serviceId, true,
                              payment.canChangePassword != 0 ? -1 : 0, points, payment.expirationDays, true);
        if (!ticket)
            return ticket;
    }
    const Expected<std::int32_t> billId = addBill(payment, group, points, money);
    if (!billId)
        return Unexpected(billId.error());
    Expected<void> step = addLine(payment, *billId, points, money);
    if (step)
        step = billing_.store.stampLines(*billId, billing_.counters.gBSID(), context_.options.gLocalSiteID);
    if (step)
        step = activate(payment.customer);
    if (step)
        step = AccountTotals(context_, billing_).moveAccount(payment.customer, money, money, 0, points);
    return step;
}

Expected<std::int32_t> LoyaltyPoints::addBill(const Payment& payment, const QString& group, double points,
                                                 double money)
{
    const Expected<std::int32_t> synchId = billing_.counters.nextBillSynchID();
    if (!synchId)
        return Unexpected(synchId.error());
    return billing_.store.gateway()->addLoyaltyPaymentBill({
        .customer = payment.customer,
        .customerGroup = group,
        .site = context_.options.gLocalSiteID,
        .time = AutomationDate::fromDateTime(context_.clock->now()),
        .money = money,
        .points = points,
        .shift = context_.shift.id(),
        .synchId = *synchId,
        .billsAmount = payment.type != TicketType,
    });
}

Expected<void> LoyaltyPoints::addLine(const Payment& payment, std::int32_t billId, double points, double money)
{
    const bool ticket = payment.type == TicketType;
    const Expected<std::int32_t> added = billing_.store.gateway()->addLoyaltyPaymentLine({
        .bill = billId,
        .serviceType = payment.type,
        .serviceId = ticket ? ChangeLang::GetText(LoyaltyTicketText, u"Loyalty Ticket"_s) : payment.serviceId,
        .description = ticket ? payment.ticketId : payment.description,
        .unit = payment.unit,
        .site = context_.options.gLocalSiteID,
        .time = AutomationDate::fromDateTime(context_.clock->now()),
        .tax = payment.tax,
        .quantity = payment.quantity,
        .money = money,
        .points = points,
        .billsAmount = !ticket,
    });
    if (!added)
        return Unexpected(added.error());
    return {};
}

// The first activation keeps its date.
Expected<void> LoyaltyPoints::activate(const QString& customer)
{
    const Expected<int> changed = billing_.store.gateway()->activateLoyaltyPoints(
        customer, AutomationDate::fromDate(context_.clock->now().date()));
    if (!changed)
        return Unexpected(changed.error());
    return {};
}

// The account pays the money value on both sides, so a running session of the
// customer counts it on both sides too: its spending power stays the same.
void LoyaltyPoints::tellSessions(const QString& customer, double points, double money)
{
    const auto logged = std::dynamic_pointer_cast<OVCustomers>(hub_.loggedCustomers);
    if (!logged || !logged->Item(Variant(customer)))
        return;
    const Currency value = roundedOrZero(money);
    for (const auto& bill : customerBills(hub_, customer)) {
        OVCustomer& account = bill->account();
        account.PreviousPayment += value;
        account.PreviousAmount += value;
        account.SessionUsedPoints += points;
    }
}

Variant LoyaltyPoints::CustomerLoyaltyPayment(const Payment& payment, Variant* ErrorCode, Variant* ErrorStatus)
{
    const LineOutcome refused = pay(payment);
    if (refused)
        refused->reportTo(ErrorCode, ErrorStatus);
    return Variant(!refused);
}

// Points never activated, or without an end, have not expired; a row or date
// that cannot be read counts as long past.
std::int16_t LoyaltyPoints::CustomerPointsExpired(const QString& CustomerID)
{
    const RecordsetPtr rs = billing_.store.customerRow(CustomerID);
    if (!hasRow(rs).value_or(false))
        return Expired;
    const RecordsetRow row(rs);
    if (!row.getOr(Customers::cPointsActivated, false) || row.getOr(Customers::cPointsExpDays, std::int32_t{0}) < 0)
        return NotExpired;
    const std::optional<AutomationDate> activated = row.get<AutomationDate>(Customers::cPointsActivationDate);
    if (!activated)
        return Expired;
    const QDate expiry = activated->date().addDays(row.getOr(Customers::cPointsExpDays, std::int32_t{0}));
    return context_.clock->now().date() > expiry ? Expired : NotExpired;
}

void LoyaltyPoints::CustomerActivateLoytaltyProgram(const QString& cID)
{
    StoreChange change(billing_.store);
    (void)change.commit(activate(cID));
}

Variant LoyaltyPoints::CustomerLoyaltyMember(const QString& cID, Variant* ErrorCode, Variant* ErrorStatus)
{
    const RecordsetPtr rs = billing_.store.customerRow(cID);
    if (hasRow(rs).value_or(false) && RecordsetRow(rs).getOr(Customers::cLoyaltyMember, false))
        return Variant(true);
    refusal(NotMember, "The customer account is not Loyalty Reward Program member!").reportTo(ErrorCode, ErrorStatus);
    return Variant(false);
}

} // namespace ov
