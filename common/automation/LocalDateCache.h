#pragma once

#include "common/automation/AutomationDate.h"

#include <QByteArray>

#include <optional>
#include <unordered_map>

namespace ov {

// The instant (milliseconds since 1970, UTC) of an automation date read as
// local time, the same as AutomationDate::toDateTime() gives, without asking
// the system's zone for every value: the offset of each day is asked once,
// at its first and last second, and kept when both agree; a day on which
// the offset changes (a summer-time change) is converted value by value.
// What was learned is dropped when the zone is no longer the one it was
// learned in (forgetIfZoneChanged()).
class LocalDateCache {
public:
    LocalDateCache();

    // nullopt for a date outside the calendar's range.
    std::optional<qint64> msecsSinceEpoch(AutomationDate date);
    // The same, asked of the system's zone for this value alone.
    static std::optional<qint64> msecsSinceEpochAsked(AutomationDate date);

    // Drops the days learned if the system's zone changed since.
    void forgetIfZoneChanged();

private:
    // Seconds local time is ahead of UTC all through the day; nullopt when it changes within it.
    std::optional<int> dayOffset(qint64 julianDay);

    std::unordered_map<qint64, std::optional<int>> days_;
    QByteArray zone_;
};

} // namespace ov
