#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <compare>
#include <optional>

namespace ov {

// The automation date: days since 1899-12-30 as a double, the fraction being the
// time of day. Before the epoch the whole part counts days back while the
// fraction still counts forward from midnight (-1.25 is 1899-12-29 06:00).
class AutomationDate {
public:
    constexpr AutomationDate() = default;
    constexpr explicit AutomationDate(double serial) : serial_(serial) {}

    static AutomationDate fromDateTime(const QDateTime& dateTime);
    static AutomationDate fromDate(const QDate& date);
    static AutomationDate fromTime(const QTime& time); // day 0, the time only
    // nullopt for an invalid calendar date or time.
    static std::optional<AutomationDate> fromCivil(int year, int month, int day,
                                                   int hour = 0, int minute = 0, int second = 0);

    constexpr double serial() const { return serial_; }
    QDate date() const;
    QTime time() const; // rounded to the nearest second
    QDateTime toDateTime() const; // local time

    bool hasDate() const;
    bool hasTime() const;

    // Seconds since midnight of the time of day.
    int secondsOfDay() const;

    AutomationDate addSeconds(qint64 seconds) const;
    AutomationDate addDays(int days) const;

    constexpr auto operator<=>(const AutomationDate&) const = default;

private:
    double serial_ = 0;
};

} // namespace ov
