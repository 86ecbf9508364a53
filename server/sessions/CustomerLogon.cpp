#include "server/sessions/CustomerLogon.h"

#include "server/hub/ServiceOrders.h"
#include "server/sessions/BillStore.h"
#include "server/sessions/BillingServices.h"
#include "server/sessions/CurrencyArithmetic.h"
#include "server/sessions/CustomerCredentials.h"
#include "server/sessions/OVBill.h"
#include "server/sessions/OVCustomers.h"
#include "server/sessions/OVWorkstation.h"
#include "server/sessions/OvLogonStatus.h"
#include "server/sessions/ServerContext.h"

namespace ov {

namespace {

// A refused logon or password change: the refusal's number and the text the
// workstation shows for it.
Unexpected<Failure> refusal(std::int16_t code)
{
    return Unexpected(LogonErrors::refusal(code));
}

std::int16_t refusalCode(const Failure& refused)
{
    return static_cast<std::int16_t>(refused.code);
}

} // namespace

CustomerLogon::CustomerLogon(ServerContext& context, BillingServices& billing, ServiceOrders& orders)
    : context_(context), billing_(billing), orders_(orders), logged_(std::make_shared<OVCustomers>())
{
}

bool CustomerLogon::LogonCustomer(OVWorkstation& ws, QString& userName, QString& password, Variant& errorCode,
                                  Variant& errorStatus, std::int32_t billId, double credit, double payment,
                                  std::int16_t)
{
    const Expected<void> done = logOn(ws, userName, password, {billId, credit, payment, false});
    if (!done) {
        errorCode = Variant(refusalCode(done.error()));
        errorStatus = Variant(done.error().description);
    }
    return done.has_value();
}

bool CustomerLogon::QLTLogonCustomer(OVWorkstation& ws, QString& userName, QString& password,
                                     std::int16_t& errorCode, QString& errorStatus, std::int32_t billId,
                                     double credit, double payment, std::int16_t& cleanUp)
{
    // A suite guest logs on under the customer id that the suite's check-in made.
    if (userName.isEmpty())
        userName = ws.QLTCustomerID;
    const Expected<void> done = logOn(ws, userName, password, {billId, credit, payment, true});
    if (!done) {
        errorCode = refusalCode(done.error());
        errorStatus = done.error().description;
        return false;
    }
    if (cleanUp == CleanUpFromOptions)
        cleanUp = context_.options.gCloseAppOnLogon;
    return true;
}

Expected<void> CustomerLogon::logOn(OVWorkstation& ws, const QString& userName, const QString& password,
                                    const Request& request)
{
    if (!context_.shift.isOpen())
        return refusal(LogonErrors::NoShift);
    // A second logon would orphan the running session and its bill.
    if (ws.wsState() == ovBilling)
        return refusal(LogonErrors::AlreadyLogged);
    if (const Expected<void> ready = storeTakesBills(ws, userName); !ready)
        return ready;
    ws.readSettingsIfUnread();
    if (ws.currCustomer && !request.suite)
        ws.SendCleanupOptions = userName != ws.currCustomer->CustomerID() ? -1 : 0;

    auto customer = std::make_shared<OVCustomer>(billing_.customers, billing_.logonProfiles, shared_from_this(),
                                                 *context_.clock);
    QString text;
    std::int16_t code = 0;
    const bool checked = customer->InitCustomer(userName, password, ws.wsName, ws.WorkstationGroup, code, text);
    // The ordinary logon lists the customer before the check (one refused as
    // already logged on keeps the other session's entry); the suite logon
    // only once the account may start the session.
    bool listed = false;
    if (!request.suite) {
        logged_->Add(customer);
        listed = true;
    }
    auto fail = [&](std::int16_t refused) -> Expected<void> {
        if (listed && (request.suite || refused != LogonErrors::AlreadyLogged))
            logged_->Remove(Variant(customer->SessionID));
        return refusal(refused);
    };
    if (!checked)
        return fail(code);
    // A payment below zero from the desk is a refund, a credit below zero other
    // than the markers a limit under the payments; the workstation's own logon
    // passes neither (no payment, the account's credit).
    if (!customer->LogonOn(roundedOrZero(request.payment), roundedOrZero(request.credit)))
        return fail(LogonErrors::NotEnoughCredit);
    if (request.suite) {
        logged_->Add(customer);
        listed = true;
    }

    auto bill = std::make_shared<OVBill>(context_, billing_, ws, customer);
    ws.currCustomer = bill->currCustomer();
    ws.currBill = bill;
    switch (bill->NewBill(request.billId, request.credit, request.payment)) {
    case OVBill::Opening::CannotPay: return fail(LogonErrors::NotEnoughCredit);
    case OVBill::Opening::NotStored: return fail(LogonErrors::Unexpected);
    case OVBill::Opening::Opened: break;
    }
    ws.SetWsState(ovBilling);
    ws.resetTickCounter();
    ws.TimeTick();
    ws.skipMadeUpSeconds(context_.secondsOwed.count());
    ws.TransverAttributes();
    context_.consoles.UpdateStateToControl(ws.wsName, 0);
    customer->ActivateAccount();
    return {};
}

// A logon waits for no bill kept from the store: the account it reads would
// lack their charges, and the held store would refuse its new bill anyway. It
// is refused (the session could not be billed) until the kept bills are written.
Expected<void> CustomerLogon::storeTakesBills(const OVWorkstation& ws, const QString& userName)
{
    KeptWrites& kept = context_.keptWrites;
    if (kept.retry())
        return {};
    context_.report(ws.wsName, QStringLiteral("The logon of %1 was refused: the store takes no writes now, and %2 "
                                              "bill write(s) wait for it.")
                                   .arg(userName)
                                   .arg(kept.size()));
    return refusal(LogonErrors::Unexpected);
}

Expected<void> CustomerLogon::ChangePassword(OVWorkstation& ws, const QString& newPassword)
{
    const RecordsetPtr row = billing_.store.customerRow(ws.CurrentUser());
    if (!row->isOpen())
        return refusal(LogonErrors::PasswordNotChanged);
    if (row->eof() || !toBoolean(row->value(QStringLiteral("cCanChangePassword"))).value_or(false))
        return refusal(LogonErrors::PasswordChangeNotAllowed);
    // A password the station could not send back at a logon is not taken; the old one stays.
    if (!CustomerCredentials::checkNewPassword(newPassword))
        return refusal(LogonErrors::PasswordNotChanged);
    if (!billing_.store.setCustomerPassword(ws.CurrentUser(), newPassword))
        return refusal(LogonErrors::PasswordNotChanged);
    return {};
}

// An order of the running session, filed under its service id; a field that
// does not read as its type drops the order, and so does a quantity or rate
// below zero: that would be a refund the customer grants himself.
void CustomerLogon::AddOrder(OVWorkstation& ws, const std::vector<QString>& fields)
{
    if (!ws.currBill || fields.size() < 9)
        return;
    const auto type = toInteger(Variant(fields[2].trimmed()));
    const auto tax = toDouble(Variant(fields[6].trimmed()));
    const auto quantity = toDouble(Variant(fields[7].trimmed()));
    const auto rate = toCurrency(Variant(fields[8].trimmed()));
    if (!type || !tax || !quantity || !rate || *quantity < 0 || *rate < Currency())
        return;
    orders_.AddOrder(ws.currBill->BillId(), ws.wsName, ws.CurrentUser(), *type, fields[3], fields[4], fields[5], *tax,
                     *quantity, *rate, QString(), fields[3]);
}

void CustomerLogon::UrlNavigation(OVWorkstation& ws, const QString& url)
{
    if (const auto bill = ws.runningBill())
        bill->UrlNavigation(url);
}

void CustomerLogon::sessionEnded(OVWorkstation& ws)
{
    if (ws.currBill)
        orders_.RemoveOrder(ws.currBill->BillId());
    if (ws.currCustomer)
        logged_->Remove(Variant(ws.currCustomer->SessionID()));
}

} // namespace ov
