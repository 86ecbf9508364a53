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

int SecondCatchUp::elapsedSeconds(qint64 nowMs)
{
    const double difference = static_cast<double>(nowMs) / 1000.0 - static_cast<double>(lastTickSeconds_);
    qint64 elapsed = roundHalfEven(difference);
    if (elapsed < 0)
        elapsed = RoundsAfterTimeWentBack;
    elapsed = std::min<qint64>(elapsed, MaxRounds);
    lastTickSeconds_ = wholeSeconds(nowMs);
    return static_cast<int>(elapsed);
}

int SecondCatchUp::extraRounds(qint64 nowMs)
{
    return std::max(elapsedSeconds(nowMs) - 1, 0);
}

} // namespace ov
