#include "server/sessions/OVCustomer.h"

#include "common/automation/Conversions.h"
#include "server/datastore/StoredName.h"
#include "server/sessions/CurrencyArithmetic.h"
#include "server/sessions/OVCustomers.h"
#include "server/sessions/OVLogonProfiles.h"

#include <cmath>

namespace ov {

namespace {

// The expiry rule shared by the account and its points: only an activated
// account with a non-negative number of days expires, counted from activation.
bool expiresBefore(bool activated, std::int32_t days, AutomationDate activation, AutomationDate& expiration,
                   AutomationDate today)
{
    if (!activated || days < 0)
        return false;
    expiration = activation.addDays(days);
    return today > expiration;
}

} // namespace

OVCustomer::OVCustomer(std::shared_ptr<CustomerSource> store, std::shared_ptr<const OVLogonProfiles> logonProfiles,
                       std::shared_ptr<const LoggedCustomersSource> hub, const Clock& clock)
    : store_(std::move(store)), logonProfiles_(std::move(logonProfiles)), hub_(std::move(hub)), clock_(&clock)
{
}

AutomationDate OVCustomer::today() const
{
    return AutomationDate::fromDate(clock_->now().date());
}

Currency OVCustomer::RemainingAmount() const
{
    if (UnlimitedCredit())
        return UnlimitedCreditValue;
    if (LoyaltyAccount != 0)
        return credit - TotalAmount();
    return TotalPayment() - TotalAmount() + credit;
}

bool OVCustomer::Expired()
{
    return expiresBefore(Activated, ExpirationDays, ActivationDate, ExpirationDate, today());
}

bool OVCustomer::PointsExpired()
{
    return expiresBefore(PointsActivated != 0, PointsExpirationDays, PointsActivationDate, pointsExpirationDate, today());
}

Currency OVCustomer::TotalEarnedPoints() const
{
    return roundedOrZero(EarnedPoints + SessionPoints);
}

Currency OVCustomer::TotalUsedPoints() const
{
    return roundedOrZero(UsedPoints + SessionUsedPoints);
}

// Reaching the limit exactly does not end the session; exceeding it does.
bool OVCustomer::toLogoff()
{
    bool logoff = true;
    if (UnlimitedCredit())
        logoff = false;
    else if (LoyaltyAccount != 0)
        logoff = credit < TotalAmount();
    else
        logoff = TotalPayment() + credit < TotalAmount();
    return Expired() || logoff;
}

bool OVCustomer::LogonOn(Currency pPayment, Currency pCredit)
{
    SessionPayment = pPayment;
    if (pCredit != AccountCredit)
        credit = pCredit;
    return !toLogoff();
}

void OVCustomer::ActivateAccount()
{
    if (Activated)
        return;
    Activated = true;
    ActivationDate = today();
    if (store_)
        store_->ActivateAccount(CustomerID, ActivationDate);
}

void OVCustomer::ActivateLoytaltyProgram()
{
    if (PointsActivated == -1)
        return;
    PointsActivated = -1;
    PointsActivationDate = today();
    if (store_)
        store_->ActivateLoyaltyProgram(CustomerID, PointsActivationDate);
}

void OVCustomer::ResetFields()
{
    SessionID.clear();
    CustomerID.clear();
    Password.clear();
    LastLogonDate.clear();
    credit = PreviousAmount = PreviousPayment = SessionAmount = SessionPayment = accountCredit_ = Currency();
    Card = false;
    Activated = false;
    ActivationDate = PointsActivationDate = today();
    ExpirationDays = PointsExpirationDays = -1;
    SessionPoints = SessionUsedPoints = 0;
    LoyaltyMember = 0;
    PointsActivated = 0;
}

// The stored id must match without regard to the case of any letter and the password exactly;
// a stored Null password never matches. A read that failed (the store taking
// no statement while its file is compacted, say) says nothing of the password:
// it is an error of the server, never a wrong password.
OvLogonStatus OVCustomer::checkPassword(const QString& customerId, const QString& password, CatalogRow& account) const
{
    if (!store_)
        return lsWrongPassword;
    const CatalogRead rows = store_->customer(customerId);
    if (!rows)
        return lsError;
    if (rows->empty())
        return lsWrongPassword;
    account = rows->front();
    const std::optional<QString> storedId = account.get<QString>(QStringLiteral("cID"));
    const std::optional<QString> storedPassword = account.get<QString>(QStringLiteral("cPassword"));
    if (!storedId || !StoredName::same(*storedId, customerId) || !storedPassword || *storedPassword != password)
        return lsWrongPassword;
    return account.get<bool>(QStringLiteral("cEnabled")).value_or(false) ? lsOk : lsDisabled;
}

void OVCustomer::loadLastLogon(const QString& customerId)
{
    const CatalogRead rows = store_->LastCustomerLogon(customerId);
    if (!rows || rows->empty())
        return;
    if (const auto last = rows->front().get<AutomationDate>(QStringLiteral("LastLogonTime")))
        LastLogonDate = formatGeneralDate(*last);
}

// A group that does not exist (or cannot be read) gives way to the default group.
void OVCustomer::resolveRateGroup()
{
    const CatalogRead rows = store_->CustomerGroup(RateGroup);
    if ((!rows || rows->empty()) && logonProfiles_)
        RateGroup = logonProfiles_->DefCustomerGroup;
}

OvLogonStatus OVCustomer::loadAccount(const CatalogRow& account, const QString& customerId, const QString& password,
                                      const QString& workstationGroup)
{
    OvLogonStatus status = lsOk;
    ResetFields();
    // The session goes by the id as typed where the store takes it for the row's;
    // where only the case of a letter beyond ASCII tells them apart, by the row's
    // own, so that its bills and account writes find the row.
    const QString storedId = account.get<QString>(QStringLiteral("cID")).value_or(customerId);
    CustomerID = StoredName::sameInStore(storedId, customerId) ? customerId : storedId;
    loadLastLogon(CustomerID);
    Password = password;
    account.readInto(QStringLiteral("cLoyaltyAccount"), LoyaltyAccount);
    account.readInto(LoyaltyAccount != 0 ? QStringLiteral("cLoyaltyCredit") : QStringLiteral("cCredit"), credit);
    accountCredit_ = credit;
    account.readInto(QStringLiteral("cEnabled"), Enabled);
    account.readInto(QStringLiteral("cActivated"), Activated);
    account.readInto(QStringLiteral("cActivationDate"), ActivationDate);
    account.readInto(QStringLiteral("cExpirationDays"), ExpirationDays);
    account.readInto(QStringLiteral("cUsedPoints"), UsedPoints);
    account.readInto(QStringLiteral("cCanChangePassword"), CanChangePassword);
    account.readInto(QStringLiteral("CGroup"), RateGroup);
    resolveRateGroup();
    account.readInto(QStringLiteral("cExpirationDate"), ExpirationDate);
    account.readInto(QStringLiteral("cTotalAmount"), PreviousAmount);
    account.readInto(QStringLiteral("cTotalPayment"), PreviousPayment);
    const auto profile = logonProfiles_ ? logonProfiles_->Item(Variant(OVLogonProfiles::keyOf(RateGroup, workstationGroup)))
                                        : nullptr;
    if (profile)
        StoreURLStatistics = profile->StoreUrlStats;
    if (!profile || !profile->Enabled)
        status = lsWsGroupDisabled;
    if (Expired())
        status = lsExpired;
    account.readInto(QStringLiteral("cLoyaltyMember"), LoyaltyMember);
    account.readInto(QStringLiteral("cAwardedPoints"), EarnedPoints);
    account.readInto(QStringLiteral("cPointsExpDays"), PointsExpirationDays);
    account.readInto(QStringLiteral("cPointsActivated"), PointsActivated);
    account.readInto(QStringLiteral("cPointsActivationDate"), PointsActivationDate);
    account.readInto(QStringLiteral("cPointsExpirationDate"), pointsExpirationDate);
    return status;
}

bool OVCustomer::alreadyLoggedOn() const
{
    const std::shared_ptr<const LoggedCustomersSource> hub = hub_.lock();
    const std::shared_ptr<OVCustomers> logged = hub ? hub->loggedCustomers() : nullptr;
    return logged && logged->Item(Variant(SessionID)) != nullptr;
}

bool OVCustomer::InitCustomer(const QString& pCustomerId, const QString& pPassword, const QString&,
                              const QString& WorkstationGroup, std::int16_t& ErrorCode, QString& ErrorStatus)
{
    CatalogRow account;
    OvLogonStatus status = checkPassword(pCustomerId, pPassword, account);
    if (status == lsOk)
        status = loadAccount(account, pCustomerId, pPassword, WorkstationGroup);

    std::int16_t refusal = 0;
    switch (status) {
    case lsOk:
        SessionID = CustomerID;
        if (alreadyLoggedOn())
            refusal = LogonErrors::AlreadyLogged;
        break;
    case lsDisabled: refusal = LogonErrors::Disabled; break;
    case lsWrongPassword: refusal = LogonErrors::WrongPassword; break;
    case lsWsGroupDisabled: refusal = LogonErrors::WorkstationNotAllowed; break;
    case lsExpired: refusal = LogonErrors::Expired; break;
    default: refusal = LogonErrors::Unexpected; break;
    }
    if (refusal == 0)
        return true;
    ErrorCode = refusal;
    ErrorStatus = LogonErrors::text(refusal);
    return false;
}

} // namespace ov
