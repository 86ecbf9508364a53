// The late-bound members of a customer account.
#include "server/sessions/OVCustomer.h"

#include "common/automation/PropertyBinding.h"

namespace ov {

namespace {

using T = OVCustomer;

template <class V>
void computed(MemberTable<T>& t, const QString& name, V (T::*read)() const)
{
    t.get(name, [read](T& self, Arguments&) { return DispatchResult(VariantCodec<V>::to((self.*read)())); });
}

template <class V>
void computed(MemberTable<T>& t, const QString& name, V (T::*read)())
{
    t.get(name, [read](T& self, Arguments&) { return DispatchResult(VariantCodec<V>::to((self.*read)())); });
}

// InitCustomer(pCustomerId, pPassword, pWSName, WorkstationGroup, [ErrorCode], [ErrorStatus]).
DispatchResult initCustomer(T& self, Arguments& args)
{
    constexpr std::size_t ErrorCodeArg = 4, ErrorStatusArg = 5;
    const auto customerId = argumentAs<QString>(args, 0);
    const auto password = argumentAs<QString>(args, 1);
    const auto workstation = optionalArgumentAs<QString>(args, 2, QString());
    const auto group = argumentAs<QString>(args, 3);
    if (!customerId || !password || !workstation || !group)
        return typeMismatch(QStringLiteral("InitCustomer"));
    std::int16_t code = 0;
    QString text;
    const bool accepted = self.InitCustomer(*customerId, *password, *workstation, *group, code, text);
    if (!accepted && args.size() > ErrorCodeArg)
        args[ErrorCodeArg] = Variant(code);
    if (!accepted && args.size() > ErrorStatusArg)
        args[ErrorStatusArg] = Variant(text);
    return DispatchResult(Variant(accepted));
}

DispatchResult logonOn(T& self, Arguments& args)
{
    const auto payment = argumentAs<Currency>(args, 0);
    const auto credit = optionalArgumentAs<Currency>(args, 1, OVCustomer::AccountCredit);
    if (!payment || !credit)
        return typeMismatch(QStringLiteral("LogonOn"));
    return DispatchResult(Variant(self.LogonOn(*payment, *credit)));
}

} // namespace

const MemberTable<OVCustomer>& OVCustomer::members()
{
    static const MemberTable<T> table = [] {
        MemberTable<T> t(QStringLiteral("OVCustomer"));
        publicVariable(t, QStringLiteral("SessionID"), &T::SessionID);
        publicVariable(t, QStringLiteral("CustomerID"), &T::CustomerID);
        publicVariable(t, QStringLiteral("Password"), &T::Password);
        publicVariable(t, QStringLiteral("credit"), &T::credit);
        publicVariable(t, QStringLiteral("Card"), &T::Card);
        publicVariable(t, QStringLiteral("Visitor"), &T::Visitor);
        publicVariable(t, QStringLiteral("Enabled"), &T::Enabled);
        publicVariable(t, QStringLiteral("PreviousAmount"), &T::PreviousAmount);
        publicVariable(t, QStringLiteral("PreviousPayment"), &T::PreviousPayment);
        publicVariable(t, QStringLiteral("CanChangePassword"), &T::CanChangePassword);
        publicVariable(t, QStringLiteral("RateGroup"), &T::RateGroup);
        publicVariable(t, QStringLiteral("SessionAmount"), &T::SessionAmount);
        publicVariable(t, QStringLiteral("SessionPayment"), &T::SessionPayment);
        publicVariable(t, QStringLiteral("ExpirationDate"), &T::ExpirationDate);
        publicVariable(t, QStringLiteral("StoreURLStatistics"), &T::StoreURLStatistics);
        publicVariable(t, QStringLiteral("ExpirationDays"), &T::ExpirationDays);
        publicVariable(t, QStringLiteral("ActivationDate"), &T::ActivationDate);
        publicVariable(t, QStringLiteral("Activated"), &T::Activated);
        publicVariable(t, QStringLiteral("LastLogonDate"), &T::LastLogonDate);
        publicVariable(t, QStringLiteral("LoyaltyMember"), &T::LoyaltyMember);
        publicVariable(t, QStringLiteral("EarnedPoints"), &T::EarnedPoints);
        publicVariable(t, QStringLiteral("SessionPoints"), &T::SessionPoints);
        publicVariable(t, QStringLiteral("PointsExpirationDays"), &T::PointsExpirationDays);
        publicVariable(t, QStringLiteral("PointsActivationDate"), &T::PointsActivationDate);
        publicVariable(t, QStringLiteral("PointsActivated"), &T::PointsActivated);
        publicVariable(t, QStringLiteral("pointsExpirationDate"), &T::pointsExpirationDate);
        publicVariable(t, QStringLiteral("LoyaltyAccount"), &T::LoyaltyAccount);
        publicVariable(t, QStringLiteral("LoyaltyCredit"), &T::LoyaltyCredit);
        publicVariable(t, QStringLiteral("UsedPoints"), &T::UsedPoints);
        publicVariable(t, QStringLiteral("SessionUsedPoints"), &T::SessionUsedPoints);
        computed(t, QStringLiteral("UnlimitedCredit"), &T::UnlimitedCredit);
        computed(t, QStringLiteral("RemainingAmount"), &T::RemainingAmount);
        computed(t, QStringLiteral("Expired"), &T::Expired);
        computed(t, QStringLiteral("PointsExpired"), &T::PointsExpired);
        computed(t, QStringLiteral("TotalAmount"), &T::TotalAmount);
        computed(t, QStringLiteral("TotalPayment"), &T::TotalPayment);
        computed(t, QStringLiteral("balance"), &T::balance);
        computed(t, QStringLiteral("TotalEarnedPoints"), &T::TotalEarnedPoints);
        computed(t, QStringLiteral("TotalUsedPoints"), &T::TotalUsedPoints);
        computed(t, QStringLiteral("PointsBalance"), &T::PointsBalance);
        t.method(QStringLiteral("toLogoff"), [](T& self, Arguments&) { return DispatchResult(Variant(self.toLogoff())); });
        t.method(QStringLiteral("LogonOn"), logonOn);
        action(t, QStringLiteral("ActivateAccount"), &T::ActivateAccount);
        action(t, QStringLiteral("ActivateLoytaltyProgram"), &T::ActivateLoytaltyProgram);
        t.method(QStringLiteral("InitCustomer"), initCustomer);
        return t;
    }();
    return table;
}

} // namespace ov
