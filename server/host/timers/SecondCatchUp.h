#pragma once

#include <QtGlobal>

namespace ov {

// How many rounds of the one-second tick are due at a tick. Elapsed time is
// taken from the monotonic clock, so a change of the wall clock gives no burst
// of ticks. Every whole second that passed is owed a round, also when the
// server could not tick for a while (a late timer, a held loop, a stopped
// process, a paused virtual machine); a tick makes at most MaxRounds of them,
// and what is left waits for the next ticks, so that the seconds are made up
// without one long burst. Owed seconds are capped at MaxOwedSeconds: a server
// held longer than that was down in all but name, and the time beyond the cap
// is not made up (the caller says so).
class SecondCatchUp {
public:
    static constexpr int MaxRounds = 20;
    static constexpr int RoundsAfterTimeWentBack = 2;
    static constexpr qint64 MaxOwedSeconds = 600;

    struct Due {
        int rounds = 0;
        // The whole seconds since the last tick.
        qint64 elapsed = 0;
        // Seconds dropped at this tick because the cap was reached.
        qint64 notMadeUp = 0;
    };

    explicit SecondCatchUp(qint64 nowMs) : lastTickSeconds_(wholeSeconds(nowMs)) {}

    // The rounds this tick makes: at least one (the regular round), at most
    // MaxRounds. The mark then moves to now, rounded to a whole second.
    Due due(qint64 nowMs);
    // Seconds still owed after the last tick.
    qint64 owed() const { return owed_; }

    static qint64 wholeSeconds(qint64 ms);

private:
    // The whole seconds since the mark (halves to even); a clock that went
    // back counts as RoundsAfterTimeWentBack.
    qint64 elapsedSeconds(qint64 nowMs) const;

    qint64 lastTickSeconds_;
    qint64 owed_ = 0;
};

} // namespace ov
