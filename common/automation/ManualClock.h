#pragma once

#include "common/automation/Clock.h"

namespace ov {

// A clock that moves only when told: wall and monotonic time move together
// unless the wall clock is set on its own. Tests drive the code with it, and
// the server runs on it under its test hooks (see TestHooks), so it lives
// with Clock rather than among the test helpers.
class ManualClock : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2024, 1, 1), QTime(12, 0))) : now_(std::move(start)) {}

    QDateTime now() const override { return now_; }
    qint64 elapsedMs() const override { return elapsedMs_; }

    void advanceMs(qint64 ms)
    {
        now_ = now_.addMSecs(ms);
        elapsedMs_ += ms;
    }
    void advanceSeconds(qint64 seconds) { advanceMs(seconds * 1000); }
    void setWallClock(const QDateTime& wall) { now_ = wall; }

private:
    QDateTime now_;
    qint64 elapsedMs_ = 0;
};

} // namespace ov
