// The late-bound members of a customer account.
#include "server/sessions/OVCustomer.h"

#include "common/automation/PropertyBinding.h"
#include "common/hub/HubMembers.h"

namespace ov {

namespace {

using T = OVCustomer;
namespace Member = HubMembers::Customer;
using namespace Qt::StringLiterals;

// InitCustomer(pCustomerId, pPassword, [pWSName], WorkstationGroup, [ErrorCode], [ErrorStatus]):
// the workstation may be left out in the middle, and the error code and text
// go back to the caller only when the check refuses.
DispatchResult initCustomer(T& self, const QString& pCustomerId, const QString& pPassword, const Variant& pWSName,
                            const QString& WorkstationGroup, Variant& ErrorCode, Variant& ErrorStatus)
{
    const std::optional<QString> workstation = pWSName.isMissing() ? QString() : toText(pWSName);
    if (!workstation)
        return DispatchResult::failure(DispatchErrors::TypeMismatch, u"Type mismatch"_s, u"OVCustomer.InitCustomer"_s);
    std::int16_t code = 0;
    QString text;
    const bool accepted = self.InitCustomer(pCustomerId, pPassword, *workstation, WorkstationGroup, code, text);
    if (!accepted) {
        ErrorCode = Variant(code);
        ErrorStatus = Variant(text);
    }
    return DispatchResult(Variant(accepted));
}

} // namespace

const MemberTable<OVCustomer>& OVCustomer::members()
{
    static const MemberTable<T> table = [] {
        MemberTable<T> t(u"OVCustomer"_s);
        publicVariable(t, u"SessionID"_s, &T::SessionID);
        publicVariable(t, u"CustomerID"_s, &T::CustomerID);
        publicVariable(t, u"Password"_s, &T::Password);
        publicVariable(t, u"credit"_s, &T::credit);
        publicVariable(t, u"Card"_s, &T::Card);
        publicVariable(t, u"Visitor"_s, &T::Visitor);
        publicVariable(t, u"Enabled"_s, &T::Enabled);
        publicVariable(t, u"PreviousAmount"_s, &T::PreviousAmount);
        publicVariable(t, u"PreviousPayment"_s, &T::PreviousPayment);
        publicVariable(t, u"CanChangePassword"_s, &T::CanChangePassword);
        publicVariable(t, u"RateGroup"_s, &T::RateGroup);
        publicVariable(t, u"SessionAmount"_s, &T::SessionAmount);
        publicVariable(t, u"SessionPayment"_s, &T::SessionPayment);
        publicVariable(t, u"ExpirationDate"_s, &T::ExpirationDate);
        publicVariable(t, u"StoreURLStatistics"_s, &T::StoreURLStatistics);
        publicVariable(t, u"ExpirationDays"_s, &T::ExpirationDays);
        publicVariable(t, u"ActivationDate"_s, &T::ActivationDate);
        publicVariable(t, u"Activated"_s, &T::Activated);
        publicVariable(t, u"LastLogonDate"_s, &T::LastLogonDate);
        publicVariable(t, u"LoyaltyMember"_s, &T::LoyaltyMember);
        publicVariable(t, u"EarnedPoints"_s, &T::EarnedPoints);
        publicVariable(t, u"SessionPoints"_s, &T::SessionPoints);
        publicVariable(t, u"PointsExpirationDays"_s, &T::PointsExpirationDays);
        publicVariable(t, u"PointsActivationDate"_s, &T::PointsActivationDate);
        publicVariable(t, u"PointsActivated"_s, &T::PointsActivated);
        publicVariable(t, u"pointsExpirationDate"_s, &T::pointsExpirationDate);
        publicVariable(t, u"LoyaltyAccount"_s, &T::LoyaltyAccount);
        publicVariable(t, u"LoyaltyCredit"_s, &T::LoyaltyCredit);
        publicVariable(t, u"UsedPoints"_s, &T::UsedPoints);
        publicVariable(t, u"SessionUsedPoints"_s, &T::SessionUsedPoints);
        t.get(u"UnlimitedCredit"_s, &T::UnlimitedCredit);
        t.get(Member::RemainingAmount, &T::RemainingAmount);
        t.get(u"Expired"_s, &T::Expired);
        t.get(u"PointsExpired"_s, &T::PointsExpired);
        t.get(u"TotalAmount"_s, &T::TotalAmount);
        t.get(u"TotalPayment"_s, &T::TotalPayment);
        t.get(u"balance"_s, &T::balance);
        t.get(u"TotalEarnedPoints"_s, &T::TotalEarnedPoints);
        t.get(u"TotalUsedPoints"_s, &T::TotalUsedPoints);
        t.get(u"PointsBalance"_s, &T::PointsBalance);
        t.method(u"toLogoff"_s, &T::toLogoff);
        t.method(u"LogonOn"_s, &T::LogonOn, defaults(OVCustomer::AccountCredit));
        t.method(u"ActivateAccount"_s, &T::ActivateAccount);
        t.method(u"ActivateLoytaltyProgram"_s, &T::ActivateLoytaltyProgram);
        t.method(u"InitCustomer"_s, initCustomer, defaults(Variant(), Variant()));
        return t;
    }();
    return table;
}

} // namespace ov
