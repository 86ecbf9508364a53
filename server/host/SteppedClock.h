#pragma once

#include "common/automation/Clock.h"

namespace ov {

// A clock that starts at the system's time of day and then moves only when
// told, wall and monotonic time together. The server runs on it only under
// the test hooks (see TestHooks).
class SteppedClock : public Clock {
public:
    explicit SteppedClock(QDateTime start) : now_(std::move(start)) {}

    QDateTime now() const override { return now_; }
    qint64 elapsedMs() const override { return elapsedMs_; }

    void advanceMs(qint64 ms)
    {
        now_ = now_.addMSecs(ms);
        elapsedMs_ += ms;
    }

private:
    QDateTime now_;
    qint64 elapsedMs_ = 0;
};

} // namespace ov
