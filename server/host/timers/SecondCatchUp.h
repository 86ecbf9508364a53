#pragma once

#include <QtGlobal>

namespace ov {

// How many extra rounds the one-second timer owes after a late tick. Elapsed
// time is taken from the monotonic clock, so a change of the wall clock gives
// no burst of ticks; a tick that came late is made up, at most MaxRounds at once.
class SecondCatchUp {
public:
    static constexpr int MaxRounds = 20;
    static constexpr int RoundsAfterTimeWentBack = 2;

    explicit SecondCatchUp(qint64 nowMs) : lastTickSeconds_(wholeSeconds(nowMs)) {}

    // The whole seconds since the last tick (halves to even, capped); the mark
    // then moves to now, rounded to a whole second.
    int elapsedSeconds(qint64 nowMs);
    // The rounds to add to a tick's regular one.
    int extraRounds(qint64 nowMs);

    static qint64 wholeSeconds(qint64 ms);

private:
    qint64 lastTickSeconds_;
};

} // namespace ov
