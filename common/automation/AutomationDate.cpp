/*
 * Converts between Qt dates and times and a serial count of days, working in whole seconds. Values
 * with a time of day are built through compose and read back through split, so the two must agree
 * on the sign of the fraction before the epoch. The additions go out to QDateTime and return
 * through fromDateTime.
 */
#include "common/automation/AutomationDate.h"

#include <cmath>

namespace ov {

namespace {

constexpr int SecondsPerDay = 86400;

QDate epoch()
{
    return QDate(1899, 12, 30);
}

// Splits a serial into whole days and seconds of the day, rounding to the
// nearest second and carrying into the next day when it rounds to midnight.
void split(double serial, qint64& days, int& seconds)
{
    // Truncation goes toward zero, so -1.25 gives day -1 and, by the absolute value, 0.25 of a
    // day: 21600 seconds, or 06:00.
    double whole = std::trunc(serial);
    double fraction = std::fabs(serial - whole);
    qint64 secs = std::llround(fraction * SecondsPerDay);
    days = static_cast<qint64>(whole);
    if (secs >= SecondsPerDay) {
        secs -= SecondsPerDay;
        days += serial < 0 ? -1 : 1;
    }
    seconds = static_cast<int>(secs);
}

double compose(qint64 days, int seconds)
{
    const double fraction = static_cast<double>(seconds) / SecondsPerDay;
    // Below day 0 the fraction is subtracted: day -1 with 21600 seconds is -1.25, while adding
    // would give -0.75, which split reads as day 0 at 18:00.
    return days >= 0 ? days + fraction : days - fraction;
}

} // namespace

AutomationDate AutomationDate::fromDate(const QDate& date)
{
    return AutomationDate(static_cast<double>(epoch().daysTo(date)));
}

AutomationDate AutomationDate::fromTime(const QTime& time)
{
    return AutomationDate(compose(0, time.msecsSinceStartOfDay() / 1000));
}

AutomationDate AutomationDate::fromDateTime(const QDateTime& dateTime)
{
    const qint64 days = epoch().daysTo(dateTime.date());
    return AutomationDate(compose(days, dateTime.time().msecsSinceStartOfDay() / 1000));
}

std::optional<AutomationDate> AutomationDate::fromCivil(int year, int month, int day,
                                                        int hour, int minute, int second)
{
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return AutomationDate(compose(epoch().daysTo(date), time.msecsSinceStartOfDay() / 1000));
}

QDate AutomationDate::date() const
{
    qint64 days;
    int seconds;
    split(serial_, days, seconds);
    return epoch().addDays(days);
}

QTime AutomationDate::time() const
{
    qint64 days;
    int seconds;
    split(serial_, days, seconds);
    return QTime(0, 0).addSecs(seconds);
}

QDateTime AutomationDate::toDateTime() const
{
    return QDateTime(date(), time());
}

bool AutomationDate::hasDate() const
{
    qint64 days;
    int seconds;
    split(serial_, days, seconds);
    // Day 0 means no date, so 1899-12-30 itself cannot be told from a bare time.
    return days != 0;
}

bool AutomationDate::hasTime() const
{
    return secondsOfDay() != 0;
}

int AutomationDate::secondsOfDay() const
{
    qint64 days;
    int seconds;
    split(serial_, days, seconds);
    return seconds;
}

// Arithmetic runs on the civil clock face, so a daylight-saving change never
// adds or loses an hour.
AutomationDate AutomationDate::addSeconds(qint64 seconds) const
{
    return fromDateTime(QDateTime(date(), time(), Qt::UTC).addSecs(seconds));
}

AutomationDate AutomationDate::addDays(int days) const
{
    // Adding to the serial itself would go wrong across the epoch: -1.25 plus 2 is 0.75, or 18:00,
    // while the calendar gives 1899-12-31 06:00, which is 1.25.
    return fromDateTime(QDateTime(date(), time(), Qt::UTC).addDays(days));
}

} // namespace ov
