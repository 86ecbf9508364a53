// The late-bound members of a price list.
#include "server/sessions/OVPriceList.h"

#include "common/automation/PropertyBinding.h"

namespace ov {

namespace {

using T = OVPriceList;
using namespace Qt::StringLiterals;

// By name both take GenerateQLTBill and QLTDayID after TimeLeft; they have no
// effect on the price.
Currency currentAmount(T& self, std::int32_t ElapsedTime, std::int32_t& TimeLeft, const Variant& /*GenerateQLTBill*/,
                       const Variant& /*QLTDayID*/, std::int16_t LoyaltyProgram, const QString& LastLogon)
{
    // TimeLeft is handed on by reference, so what CurrentAmount writes there reaches the caller.
    return self.CurrentAmount(ElapsedTime, TimeLeft, LoyaltyProgram, LastLogon);
}

// Unlike currentAmount this takes no LoyaltyProgram, so LastLogon comes fifth instead of sixth;
// callers that pass arguments by position depend on that order.
Currency currentPoints(T& self, std::int32_t ElapsedTime, std::int32_t& TimeLeft, const Variant& /*GenerateQLTBill*/,
                       const Variant& /*QLTDayID*/, const QString& LastLogon)
{
    return self.CurrentPoints(ElapsedTime, TimeLeft, LastLogon);
}

} // namespace

const MemberTable<OVPriceList>& OVPriceList::members()
{
    // Built on the first call and then shared by all price lists, since it binds names to members
    // of the class and not to one object.
    static const MemberTable<T> table = [] {
        MemberTable<T> t(u"OVPriceList"_s);
        publicVariable(t, u"Name"_s, &T::Name);
        publicVariable(t, u"plType"_s, &T::plType);
        publicVariable(t, u"Default"_s, &T::Default);
        publicVariable(t, u"rate"_s, &T::rate);
        publicVariable(t, u"timeInterval"_s, &T::timeInterval);
        publicVariable(t, u"IntervalType"_s, &T::IntervalType);
        publicVariable(t, u"IntervalStartType"_s, &T::IntervalStartType);
        publicVariable(t, u"StartOfDay"_s, &T::StartOfDay);
        publicVariable(t, u"StartOfMonth"_s, &T::StartOfMonth);
        publicVariable(t, u"LoyaltyPoints"_s, &T::LoyaltyPoints);
        publicVariable(t, u"LoyaltyRate"_s, &T::LoyaltyRate);
        // LastLogon may be left out. For a day or month fee with a fixed interval start,
        // intervalFee takes an empty logon as no earlier visit and returns the full fee.
        t.method(u"CurrentAmount"_s, currentAmount, defaults(QString()));
        t.method(u"CreateFromDatabase"_s, &T::CreateFromDatabase);
        // Without TotalAmount nothing counts as spent: Amount 10 at an hourly rate of 4 gives 60 *
        // 10 / 4 = 150 minutes.
        t.method(u"SessionTimeLeft"_s, &T::SessionTimeLeft, defaults(Currency()));
        t.method(u"DayIntervalAmount"_s, &T::DayIntervalAmount);
        t.method(u"MonthIntervalAmount"_s, &T::MonthIntervalAmount);
        // The date is accepted but has no effect; both setters take the moment from the list's
        // clock.
        t.method(u"SetDayInterval"_s, &T::SetDayInterval, defaults(AutomationDate()));
        t.method(u"SetMonthInterval"_s, &T::SetMonthInterval, defaults(AutomationDate()));
        t.method(u"CurrentPoints"_s, currentPoints, defaults(QString()));
        t.method(u"DayIntervalPoints"_s, &T::DayIntervalPoints);
        t.method(u"MonthIntervalPoints"_s, &T::MonthIntervalPoints);
        return t;
    }();
    return table;
}

} // namespace ov
