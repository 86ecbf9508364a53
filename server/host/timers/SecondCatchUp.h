#pragma once

#include <QtGlobal>

namespace ov {

// How many rounds of the one-second tick are due at a tick. Elapsed time is
// taken from the monotonic clock, so a change of the wall clock gives no burst
// of ticks. Every whole second that passed is owed a round, also when the
// server could not tick for a while (a late timer, a held loop, a stopped
// process, a paused virtual machine); a tick makes at most MaxRounds of them,
// and what is left waits for the next ticks, so that the seconds are made up
// without one long burst. Only whole seconds the clock has passed are owed:
// the part of a second left over is carried to the next tick, never rounded
// up, so the rounds never run ahead of the time that passed, whatever the
// phase of the ticks against the clock. Owed seconds are capped at
// MaxOwedSeconds: a server held longer than that was down in all but name,
// and the time beyond the cap is not made up (the caller says so).
class SecondCatchUp {
public:
    static constexpr int MaxRounds = 20;
    static constexpr qint64 MaxOwedSeconds = 600;

    struct Due {
        int rounds = 0;
        // The whole seconds passed since the last whole second counted.
        qint64 elapsed = 0;
        // Seconds dropped at this tick because the cap was reached.
        qint64 notMadeUp = 0;
    };

    explicit SecondCatchUp(qint64 nowMs) : markMs_(nowMs) {}

    // The rounds this tick makes: one for each whole second passed and still
    // owed, at most MaxRounds; none when the tick came before the next whole
    // second (a timer that fired early), whose second the next tick counts.
    Due due(qint64 nowMs) { return due(nowMs, MaxRounds); }
    // The same with every second owed made up at once (before a station's
    // message is handled).
    Due dueAll(qint64 nowMs) { return due(nowMs, MaxOwedSeconds); }
    // Every second owed up to `atMs`, the time a message came, made up at
    // once. Seconds counted already past it stay as they are: a message that
    // came while they were made up finds them ticked.
    Due dueUntil(qint64 atMs);
    // The whole seconds passed by `nowMs` and not yet made up.
    qint64 owedAt(qint64 nowMs) const;
    // Seconds still owed after the last tick.
    qint64 owed() const { return owed_; }

private:
    Due due(qint64 nowMs, qint64 maxRounds);

    // Where the seconds counted so far end; what passed beyond it is carried.
    qint64 markMs_;
    qint64 owed_ = 0;
};

} // namespace ov
