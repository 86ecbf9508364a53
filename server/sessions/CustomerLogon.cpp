#include "server/sessions/CustomerLogon.h"

#include "server/hub/OVWorkstations.h"
#include "server/sessions/BillStore.h"
#include "server/sessions/BillingServices.h"
#include "server/sessions/CurrencyArithmetic.h"
#include "server/sessions/OVBill.h"
#include "server/sessions/OVCustomers.h"
#include "server/sessions/OVWorkstation.h"
#include "server/sessions/OvLogonStatus.h"
#include "server/sessions/ServerContext.h"

namespace ov {

CustomerLogon::CustomerLogon(ServerContext& context, BillingServices& billing)
    : context_(context), billing_(billing), logged_(std::make_shared<OVCustomers>())
{
}

bool CustomerLogon::refuse(std::int16_t code, Variant& errorCode, Variant& errorStatus) const
{
    errorCode = Variant(code);
    errorStatus = Variant(LogonErrors::text(code));
    return false;
}

// A session's credit is the account's own (-2), unlimited (-1) or an amount; a
// payment is never below zero.
bool CustomerLogon::validMoney(double credit, double payment)
{
    return payment >= 0 && (credit >= 0 || credit == OVBill::OwnCredit || credit == OVBill::UnlimitedCredit);
}

bool CustomerLogon::LogonCustomer(OVWorkstation& ws, QString& userName, QString& password, Variant& errorCode,
                                  Variant& errorStatus, std::int32_t billId, double credit, double payment,
                                  std::int16_t)
{
    const auto hub = ws.Parent.lock();
    if (!hub || !hub->isActiveShift())
        return refuse(LogonErrors::NoShift, errorCode, errorStatus);
    // A second logon would orphan the running session and its bill.
    if (ws.wsState() == ovBilling)
        return refuse(LogonErrors::AlreadyLogged, errorCode, errorStatus);
    if (ws.currCustomer)
        ws.SendCleanupOptions = userName != ws.currCustomer->CustomerID() ? -1 : 0;
    if (!validMoney(credit, payment))
        return refuse(LogonErrors::NotEnoughCredit, errorCode, errorStatus);

    auto customer = std::make_shared<OVCustomer>(billing_.customers, billing_.logonProfiles, shared_from_this(),
                                                 *context_.clock);
    std::int16_t code = 0;
    QString text;
    const bool checked = customer->InitCustomer(userName, password, ws.wsName, ws.WorkstationGroup, code, text);
    logged_->Add(customer); // a customer refused as already logged on keeps the other session's entry
    auto fail = [&](std::int16_t refusal) {
        if (refusal != LogonErrors::AlreadyLogged)
            logged_->Remove(Variant(customer->SessionID));
        return refuse(refusal, errorCode, errorStatus);
    };
    if (!checked)
        return fail(code);
    if (!customer->LogonOn(roundedOrZero(payment), roundedOrZero(credit)))
        return fail(LogonErrors::NotEnoughCredit);

    auto bill = std::make_shared<OVBill>(context_, billing_, ws, customer);
    ws.currCustomer = bill->currCustomer();
    ws.currBill = bill;
    switch (bill->NewBill(billId, credit, payment)) {
    case OVBill::Opening::CannotPay: return fail(LogonErrors::NotEnoughCredit);
    case OVBill::Opening::NotStored: return fail(LogonErrors::Unexpected);
    case OVBill::Opening::Opened: break;
    }
    ws.SetWsState(ovBilling);
    ws.resetTickCounter();
    ws.TimeTick();
    ws.TransverAttributes();
    hub->UpdateStateToControl(ws.wsName, 0);
    customer->ActivateAccount();
    return true;
}

bool CustomerLogon::ChangePassword(OVWorkstation& ws, const QString& newPassword, std::int16_t& errorCode,
                                   QString& errorText)
{
    errorCode = LogonErrors::PasswordNotChanged;
    errorText = LogonErrors::text(errorCode);
    if (!billing_.store)
        return false;
    const RecordsetPtr row = billing_.store->customerRow(ws.CurrentUser());
    if (!row->isOpen())
        return false;
    if (row->eof() || !toBoolean(row->value(QStringLiteral("cCanChangePassword"))).value_or(false)) {
        errorCode = LogonErrors::PasswordChangeNotAllowed;
        errorText = LogonErrors::text(errorCode);
        return false;
    }
    return billing_.store->setCustomerPassword(ws.CurrentUser(), newPassword);
}

// Pending service orders are kept by the hub's order list, which is not part
// of the sessions; without it a client's order is not taken.
void CustomerLogon::AddOrder(OVWorkstation&, const std::vector<QString>&) {}

void CustomerLogon::UrlNavigation(OVWorkstation& ws, const QString& url)
{
    if (const auto bill = std::dynamic_pointer_cast<OVBill>(ws.currBill))
        bill->UrlNavigation(url);
}

void CustomerLogon::sessionEnded(OVWorkstation& ws)
{
    if (ws.currCustomer)
        logged_->Remove(Variant(ws.currCustomer->SessionID()));
}

} // namespace ov
