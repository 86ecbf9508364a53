/*
 * Converts local dates to UTC instants by subtracting a per-day offset kept in days_. dayOffset
 * learns an offset by asking the system's zone at both ends of the day; without a single offset,
 * msecsSinceEpoch falls back to asking for that value alone.
 */
#include "common/automation/LocalDateCache.h"

#include <QTimeZone>

namespace ov {

namespace {

constexpr qint64 SecondsPerDay = 86400;
constexpr qint64 UnixEpochJulianDay = 2440588;
// A report over years of bills meets a few thousand days; beyond that the
// days are learned again rather than kept without bound.
constexpr std::size_t MostDays = 16384;

qint64 wallSeconds(qint64 julianDay, int secondsOfDay)
{
    // Counts seconds since 1970 as if the wall clock showed UTC, so subtracting the true instant
    // leaves the zone's offset.
    return (julianDay - UnixEpochJulianDay) * SecondsPerDay + secondsOfDay;
}

std::optional<qint64> askedSeconds(const QDate& date, const QTime& time)
{
    const QDateTime local(date, time);
    if (!local.isValid())
        return std::nullopt;
    return local.toMSecsSinceEpoch() / 1000;
}

} // namespace

LocalDateCache::LocalDateCache() : zone_(QTimeZone::systemTimeZoneId()) {}

std::optional<qint64> LocalDateCache::msecsSinceEpochAsked(AutomationDate date)
{
    const QDateTime local = date.toDateTime();
    if (!local.isValid())
        return std::nullopt;
    return local.toMSecsSinceEpoch();
}

std::optional<qint64> LocalDateCache::msecsSinceEpoch(AutomationDate date)
{
    const QDate day = date.date();
    if (!day.isValid())
        return std::nullopt;
    const std::optional<int> offset = dayOffset(day.toJulianDay());
    if (!offset)
        return msecsSinceEpochAsked(date);
    // Two hours ahead of UTC the offset is 7200, so midnight on 1 January 1970 becomes -7200
    // seconds.
    return (wallSeconds(day.toJulianDay(), date.secondsOfDay()) - *offset) * 1000;
}

std::optional<int> LocalDateCache::dayOffset(qint64 julianDay)
{
    if (const auto known = days_.find(julianDay); known != days_.end())
        return known->second;
    if (days_.size() >= MostDays)
        days_.clear();
    const QDate day = QDate::fromJulianDay(julianDay);
    const QTime first(0, 0, 0), last(23, 59, 59);
    const auto atFirst = askedSeconds(day, first);
    const auto atLast = askedSeconds(day, last);
    std::optional<int> offset;
    if (atFirst && atLast) {
        const qint64 firstOffset = wallSeconds(julianDay, 0) - *atFirst;
        const qint64 lastOffset = wallSeconds(julianDay, int(SecondsPerDay) - 1) - *atLast;
        // A day that starts at 3600 and ends at 7200 has no single offset and stays nullopt.
        if (firstOffset == lastOffset)
            offset = int(firstOffset);
    }
    // The nullopt is kept too, so such a day is not probed again for each value.
    days_.emplace(julianDay, offset);
    return offset;
}

// msecsSinceEpoch does not check the zone itself; call this before a run of conversions.
void LocalDateCache::forgetIfZoneChanged()
{
    QByteArray zone = QTimeZone::systemTimeZoneId();
    if (zone == zone_)
        return;
    zone_ = std::move(zone);
    days_.clear();
}

} // namespace ov
