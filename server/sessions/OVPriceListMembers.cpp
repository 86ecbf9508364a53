// The late-bound members of a price list.
#include "server/sessions/OVPriceList.h"

#include "common/automation/PropertyBinding.h"

namespace ov {

namespace {

using T = OVPriceList;

// Argument positions as callers by name pass them.
namespace CurrentAmountArgs {
constexpr std::size_t ElapsedTime = 0, TimeLeft = 1, LoyaltyProgram = 4, LastLogon = 5;
}
namespace CurrentPointsArgs {
constexpr std::size_t ElapsedTime = 0, TimeLeft = 1, LastLogon = 4;
}
namespace SessionTimeLeftArgs {
constexpr std::size_t Amount = 0, ElapsedTime = 1, LoyaltyProgram = 2, TotalAmount = 3;
}

DispatchResult currentAmount(T& self, Arguments& args)
{
    using namespace CurrentAmountArgs;
    const auto elapsed = argumentAs<std::int32_t>(args, ElapsedTime);
    auto timeLeft = argumentAs<std::int32_t>(args, TimeLeft);
    const auto loyalty = argumentAs<std::int16_t>(args, LoyaltyProgram);
    const auto lastLogon = optionalArgumentAs<QString>(args, LastLogon, QString());
    if (!elapsed || !timeLeft || !loyalty || !lastLogon)
        return typeMismatch(QStringLiteral("CurrentAmount"));
    const Currency amount = self.CurrentAmount(*elapsed, *timeLeft, *loyalty, *lastLogon);
    args[TimeLeft] = Variant(*timeLeft);
    return DispatchResult(Variant(amount));
}

DispatchResult currentPoints(T& self, Arguments& args)
{
    using namespace CurrentPointsArgs;
    const auto elapsed = argumentAs<std::int32_t>(args, ElapsedTime);
    auto timeLeft = argumentAs<std::int32_t>(args, TimeLeft);
    const auto lastLogon = optionalArgumentAs<QString>(args, LastLogon, QString());
    if (!elapsed || !timeLeft || !lastLogon)
        return typeMismatch(QStringLiteral("CurrentPoints"));
    const Currency points = self.CurrentPoints(*elapsed, *timeLeft, *lastLogon);
    args[TimeLeft] = Variant(*timeLeft);
    return DispatchResult(Variant(points));
}

DispatchResult sessionTimeLeft(T& self, Arguments& args)
{
    using namespace SessionTimeLeftArgs;
    auto amount = argumentAs<Currency>(args, Amount);
    const auto elapsed = argumentAs<std::int32_t>(args, ElapsedTime);
    const auto loyalty = argumentAs<std::int16_t>(args, LoyaltyProgram);
    const auto total = optionalArgumentAs<Currency>(args, TotalAmount, Currency());
    if (!amount || !elapsed || !loyalty || !total)
        return typeMismatch(QStringLiteral("SessionTimeLeft"));
    const std::int32_t minutes = self.SessionTimeLeft(*amount, *elapsed, *loyalty, *total);
    args[Amount] = Variant(*amount);
    return DispatchResult(Variant(minutes));
}

template <class Fee>
MemberTable<T>::Handler periodFee(const QString& name, Fee fee)
{
    return [name, fee](T& self, Arguments& args) {
        const auto lastLogon = argumentAs<QString>(args, 0);
        const auto loyalty = argumentAs<std::int16_t>(args, 1);
        if (!lastLogon || !loyalty)
            return typeMismatch(name);
        return DispatchResult(Variant((self.*fee)(*lastLogon, *loyalty)));
    };
}

template <class Fee>
MemberTable<T>::Handler periodPoints(const QString& name, Fee fee)
{
    return [name, fee](T& self, Arguments& args) {
        const auto lastLogon = argumentAs<QString>(args, 0);
        if (!lastLogon)
            return typeMismatch(name);
        return DispatchResult(Variant((self.*fee)(*lastLogon)));
    };
}

template <class Setter>
MemberTable<T>::Handler intervalSetter(Setter setter)
{
    return [setter](T& self, Arguments& args) {
        (self.*setter)(argumentAs<AutomationDate>(args, 0).value_or(AutomationDate()));
        return DispatchResult();
    };
}

} // namespace

const MemberTable<OVPriceList>& OVPriceList::members()
{
    static const MemberTable<T> table = [] {
        MemberTable<T> t(QStringLiteral("OVPriceList"));
        publicVariable(t, QStringLiteral("Name"), &T::Name);
        publicVariable(t, QStringLiteral("plType"), &T::plType);
        publicVariable(t, QStringLiteral("Default"), &T::Default);
        publicVariable(t, QStringLiteral("rate"), &T::rate);
        publicVariable(t, QStringLiteral("timeInterval"), &T::timeInterval);
        publicVariable(t, QStringLiteral("IntervalType"), &T::IntervalType);
        publicVariable(t, QStringLiteral("IntervalStartType"), &T::IntervalStartType);
        publicVariable(t, QStringLiteral("StartOfDay"), &T::StartOfDay);
        publicVariable(t, QStringLiteral("StartOfMonth"), &T::StartOfMonth);
        publicVariable(t, QStringLiteral("LoyaltyPoints"), &T::LoyaltyPoints);
        publicVariable(t, QStringLiteral("LoyaltyRate"), &T::LoyaltyRate);
        t.method(QStringLiteral("CurrentAmount"), currentAmount);
        action(t, QStringLiteral("CreateFromDatabase"), &T::CreateFromDatabase);
        t.method(QStringLiteral("SessionTimeLeft"), sessionTimeLeft);
        t.method(QStringLiteral("DayIntervalAmount"), periodFee(QStringLiteral("DayIntervalAmount"), &T::DayIntervalAmount));
        t.method(QStringLiteral("MonthIntervalAmount"), periodFee(QStringLiteral("MonthIntervalAmount"), &T::MonthIntervalAmount));
        t.method(QStringLiteral("SetDayInterval"), intervalSetter(&T::SetDayInterval));
        t.method(QStringLiteral("SetMonthInterval"), intervalSetter(&T::SetMonthInterval));
        t.method(QStringLiteral("CurrentPoints"), currentPoints);
        t.method(QStringLiteral("DayIntervalPoints"), periodPoints(QStringLiteral("DayIntervalPoints"), &T::DayIntervalPoints));
        t.method(QStringLiteral("MonthIntervalPoints"), periodPoints(QStringLiteral("MonthIntervalPoints"), &T::MonthIntervalPoints));
        return t;
    }();
    return table;
}

} // namespace ov
