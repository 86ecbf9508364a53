// Day and month fees of a price list, and the interval of the present moment.
#include "server/sessions/OVPriceList.h"

#include "common/automation/Conversions.h"
#include "server/sessions/CurrencyArithmetic.h"

namespace ov {

// Interval arithmetic runs on the civil calendar (no time-zone lookups):
// it is asked for every charged minute of every session.
namespace {

AutomationDate civil(const QDate& date, int hour = 0, int minute = 0)
{
    return AutomationDate::fromCivil(date.year(), date.month(), date.day(), hour, minute).value_or(AutomationDate());
}

} // namespace

// Worked out once a calendar day (or when the start of day changes): the
// interval is asked for every charged minute.
const OVPriceList::DayStarts& OVPriceList::dayStartsAround(const QDate& day)
{
    if (dayStarts_.julianDay != day.toJulianDay() || dayStarts_.startOfDay != StartOfDay.serial()) {
        const QTime startTime = StartOfDay.time();
        dayStarts_ = {day.toJulianDay(), StartOfDay.serial(),
                      civil(day.addDays(-1), startTime.hour(), startTime.minute()),
                      civil(day, startTime.hour(), startTime.minute()),
                      civil(day.addDays(1), startTime.hour(), startTime.minute())};
    }
    return dayStarts_;
}

void OVPriceList::SetDayInterval(AutomationDate)
{
    const QDateTime present = clock_->now();
    const AutomationDate moment = AutomationDate::fromDateTime(present);
    const DayStarts& starts = dayStartsAround(present.date());
    if (moment < starts.today) {
        intervalFrom_ = starts.yesterday;
        intervalTo_ = starts.today;
    } else {
        intervalFrom_ = starts.today;
        intervalTo_ = starts.tomorrow;
    }
}

void OVPriceList::SetMonthInterval(AutomationDate)
{
    const QDateTime present = clock_->now();
    const AutomationDate moment = AutomationDate::fromDateTime(present);
    // A day past the month's end runs on into the next month; 0 is the last
    // day of the month before.
    const QDate firstOfMonth(present.date().year(), present.date().month(), 1);
    const QDate startDay = firstOfMonth.addDays(std::int64_t{StartOfMonth} - 1);
    const AutomationDate start = civil(startDay);
    if (moment < start) {
        intervalFrom_ = civil(startDay.addMonths(-1));
        intervalTo_ = start;
    } else {
        intervalFrom_ = start;
        intervalTo_ = civil(startDay.addMonths(1));
    }
}

void OVPriceList::setInterval(PriceIntervalKind kind)
{
    if (kind == PriceIntervalKind::Day)
        SetDayInterval();
    else
        SetMonthInterval();
}

// The fee when the last logon lies before the current interval (or there was
// none); text that is not a date counts as the zero date, so the fee is due.
double OVPriceList::intervalFee(PriceIntervalKind kind, const QString& lastLogon, double fee, bool computeWhenEmpty)
{
    if (IntervalStartType != IntervalStartsAtFixedTime)
        return 0;
    if (lastLogon.isEmpty()) {
        if (computeWhenEmpty)
            setInterval(kind);
        return fee;
    }
    const AutomationDate last = toDate(Variant(lastLogon)).value_or(AutomationDate());
    setInterval(kind);
    return last < intervalFrom_ ? fee : 0;
}

double OVPriceList::DayIntervalAmount(const QString& LastCustomerLogonTime, std::int16_t LoyaltyProgram)
{
    intervalFrom_ = intervalTo_ = now();
    return intervalFee(PriceIntervalKind::Day, LastCustomerLogonTime, LoyaltyProgram != 0 ? LoyaltyRate : rate.toDouble(), true);
}

double OVPriceList::MonthIntervalAmount(const QString& LastCustomerLogonDate, std::int16_t LoyaltyProgram)
{
    intervalFrom_ = intervalTo_ = now();
    return intervalFee(PriceIntervalKind::Month, LastCustomerLogonDate, LoyaltyProgram != 0 ? LoyaltyRate : rate.toDouble(), true);
}

double OVPriceList::DayIntervalPoints(const QString& LastCustomerLogonTime)
{
    return intervalFee(PriceIntervalKind::Day, LastCustomerLogonTime, LoyaltyPoints, false);
}

double OVPriceList::MonthIntervalPoints(const QString& LastCustomerLogonDate)
{
    return intervalFee(PriceIntervalKind::Month, LastCustomerLogonDate, LoyaltyPoints, false);
}

Currency OVPriceList::intervalAmount(std::int32_t minutes, std::int32_t& TimeLeft, std::int16_t LoyaltyProgram,
                                     const QString& LastLogon)
{
    switch (static_cast<PriceIntervalKind>(IntervalType)) {
    case PriceIntervalKind::Minutes: {
        if (timeInterval == 0)
            return {};
        const std::int64_t started = (std::int64_t{minutes} - 1) / timeInterval + 1;
        const Currency amount = LoyaltyProgram != 0 ? roundedOrZero(started * LoyaltyRate)
                                                    : multiplied(rate, started).value_or(Currency());
        TimeLeft = clampToLong(started * timeInterval - minutes);
        return amount;
    }
    case PriceIntervalKind::Day: {
        const Currency amount = roundedOrZero(DayIntervalAmount(LastLogon, LoyaltyProgram));
        TimeLeft = 0;
        return amount;
    }
    case PriceIntervalKind::Month: {
        const Currency amount = roundedOrZero(MonthIntervalAmount(LastLogon, LoyaltyProgram));
        TimeLeft = 0;
        return amount;
    }
    }
    return {};
}

Currency OVPriceList::intervalPoints(std::int32_t minutes, const QString& LastLogon)
{
    switch (static_cast<PriceIntervalKind>(IntervalType)) {
    case PriceIntervalKind::Minutes: {
        if (timeInterval == 0)
            return {};
        const std::int64_t started = (std::int64_t{minutes} - 1) / timeInterval + 1;
        return roundedOrZero(started * LoyaltyPoints);
    }
    case PriceIntervalKind::Day:
        return roundedOrZero(DayIntervalPoints(LastLogon));
    case PriceIntervalKind::Month:
        return roundedOrZero(MonthIntervalPoints(LastLogon));
    }
    return {};
}

} // namespace ov
