#pragma once

#include "common/automation/Clock.h"

namespace ov::test {

// A clock that moves only when the test says so; wall and monotonic time move together
// unless the test sets the wall clock on its own.
class ManualClock : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2024, 1, 1), QTime(12, 0))) : now_(std::move(start)) {}

    QDateTime now() const override { return now_; }
    qint64 elapsedMs() const override { return elapsed_; }

    void advanceSeconds(qint64 seconds)
    {
        now_ = now_.addSecs(seconds);
        elapsed_ += seconds * 1000;
    }
    void advanceMs(qint64 ms)
    {
        now_ = now_.addMSecs(ms);
        elapsed_ += ms;
    }
    void setWallClock(const QDateTime& wall) { now_ = wall; }

private:
    QDateTime now_;
    qint64 elapsed_ = 0;
};

} // namespace ov::test
