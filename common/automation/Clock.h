#pragma once

#include "common/automation/AutomationDate.h"

#include <QDateTime>

namespace ov {

// Where core code takes the time of day from, so tests can drive a manual clock.
class Clock {
public:
    virtual ~Clock() = default;
    // The local wall-clock time (with its offset from UTC).
    virtual QDateTime now() const = 0;
    // A monotonic count of milliseconds, unaffected by changes of the wall clock.
    virtual qint64 elapsedMs() const = 0;

    AutomationDate today() const { return AutomationDate::fromDateTime(now()); }
};

class SystemClock : public Clock {
public:
    QDateTime now() const override;
    qint64 elapsedMs() const override;

    // The process-wide system clock.
    static const SystemClock& instance();
};

} // namespace ov
