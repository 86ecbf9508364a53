#include "server/host/timers/SecondCatchUp.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

qint64 roundHalfEven(double value)
{
    return static_cast<qint64>(std::nearbyint(value)); // the default rounding mode is to nearest, ties to even
}

} // namespace

qint64 SecondCatchUp::wholeSeconds(qint64 ms)
{
    return roundHalfEven(static_cast<double>(ms) / 1000.0);
}

qint64 SecondCatchUp::elapsedSeconds(qint64 nowMs) const
{
    const double difference = static_cast<double>(nowMs) / 1000.0 - static_cast<double>(lastTickSeconds_);
    const qint64 elapsed = roundHalfEven(difference);
    return elapsed < 0 ? RoundsAfterTimeWentBack : elapsed;
}

SecondCatchUp::Due SecondCatchUp::due(qint64 nowMs)
{
    Due due;
    due.elapsed = elapsedSeconds(nowMs);
    lastTickSeconds_ = wholeSeconds(nowMs);
    owed_ += due.elapsed;
    if (owed_ > MaxOwedSeconds) {
        due.notMadeUp = owed_ - MaxOwedSeconds;
        owed_ = MaxOwedSeconds;
    }
    // A tick that finds no whole second passed still makes its regular round.
    due.rounds = static_cast<int>(std::clamp<qint64>(owed_, 1, MaxRounds));
    owed_ = std::max<qint64>(owed_ - due.rounds, 0);
    return due;
}

} // namespace ov
