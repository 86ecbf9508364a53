#pragma once

#include "common/automation/AutomationDate.h"
#include "common/automation/Clock.h"
#include "common/automation/Currency.h"
#include "common/automation/MemberTable.h"
#include "server/sessions/CustomerSource.h"
#include "server/sessions/OvLogonStatus.h"

#include <cstdint>
#include <memory>

namespace ov {

class OVLogonProfiles;

// One customer account while the customer uses a workstation: the logon
// check, the money and points the account has counting the running session,
// and whether the session must end.
class OVCustomer : public Dispatchable<OVCustomer> {
public:
    // Credit that makes a session unlimited, and the LogonOn default that
    // keeps the account's own credit.
    static constexpr Currency UnlimitedCreditValue = Currency::fromWhole(-1);
    static constexpr Currency AccountCredit = Currency::fromWhole(-2);

    OVCustomer(std::shared_ptr<CustomerSource> store, std::shared_ptr<const OVLogonProfiles> logonProfiles,
               std::shared_ptr<const LoggedCustomersSource> hub, const Clock& clock = SystemClock::instance());
    static const MemberTable<OVCustomer>& members();

    QString SessionID;
    QString CustomerID;
    QString Password;
    Currency credit;
    bool Card = false;
    bool Visitor = false;
    bool Enabled = false;
    Currency PreviousAmount;
    Currency PreviousPayment;
    bool CanChangePassword = false;
    QString RateGroup;
    Currency SessionAmount;
    Currency SessionPayment;
    AutomationDate ExpirationDate;
    std::int16_t StoreURLStatistics = 0;
    std::int32_t ExpirationDays = 0;
    AutomationDate ActivationDate;
    bool Activated = false;
    QString LastLogonDate;
    std::int16_t LoyaltyMember = 0;
    double EarnedPoints = 0;
    double SessionPoints = 0;
    std::int32_t PointsExpirationDays = 0;
    AutomationDate PointsActivationDate;
    std::int16_t PointsActivated = 0;
    AutomationDate pointsExpirationDate;
    std::int16_t LoyaltyAccount = 0;
    double LoyaltyCredit = 0;
    double UsedPoints = 0;
    double SessionUsedPoints = 0;

    bool UnlimitedCredit() const { return credit == UnlimitedCreditValue; }
    Currency RemainingAmount() const;
    bool Expired();
    bool PointsExpired();
    Currency TotalAmount() const { return PreviousAmount + SessionAmount; }
    Currency TotalPayment() const { return PreviousPayment + SessionPayment; }
    Currency balance() const { return TotalPayment() - TotalAmount(); }
    Currency TotalEarnedPoints() const;
    Currency TotalUsedPoints() const;
    Currency PointsBalance() const { return TotalEarnedPoints() - TotalUsedPoints(); }

    // True when the session must end now: the money is exceeded or the account expired.
    bool toLogoff();
    bool LogonOn(Currency pPayment, Currency pCredit = AccountCredit);
    // The credit the account itself grants, as read at the logon check: what
    // a session whose credit is the marker AccountCredit spends.
    Currency accountCredit() const { return accountCredit_; }
    void ActivateAccount();
    void ActivateLoytaltyProgram();
    // The account check. On a refusal ErrorCode and ErrorStatus receive the
    // code and its text; on success they are left as they were.
    bool InitCustomer(const QString& pCustomerId, const QString& pPassword, const QString& pWSName,
                      const QString& WorkstationGroup, std::int16_t& ErrorCode, QString& ErrorStatus);

private:
    void ResetFields();
    OvLogonStatus checkPassword(const QString& customerId, const QString& password, CatalogRow& account) const;
    OvLogonStatus loadAccount(const CatalogRow& account, const QString& customerId, const QString& password,
                              const QString& workstationGroup);
    void loadLastLogon(const QString& customerId);
    void resolveRateGroup();
    bool alreadyLoggedOn() const;
    AutomationDate today() const;

    std::shared_ptr<CustomerSource> store_;
    std::shared_ptr<const OVLogonProfiles> logonProfiles_;
    // Not owned: the list of logged-on customers holds this customer, and
    // owning its keeper back would keep both alive for ever.
    std::weak_ptr<const LoggedCustomersSource> hub_;
    const Clock* clock_;
    Currency accountCredit_;
};

} // namespace ov
