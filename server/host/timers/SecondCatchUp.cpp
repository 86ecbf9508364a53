#include "server/host/timers/SecondCatchUp.h"

#include <algorithm>

namespace ov {

SecondCatchUp::Due SecondCatchUp::due(qint64 nowMs, qint64 maxRounds)
{
    Due due;
    // A monotonic clock does not go back; should one, nothing is owed for it
    // and the count goes on from where it stands.
    if (nowMs < markMs_)
        markMs_ = nowMs;
    due.elapsed = (nowMs - markMs_) / 1000;
    markMs_ += due.elapsed * 1000;
    owed_ += due.elapsed;
    if (owed_ > MaxOwedSeconds) {
        due.notMadeUp = owed_ - MaxOwedSeconds;
        owed_ = MaxOwedSeconds;
    }
    due.rounds = static_cast<int>(std::min<qint64>(owed_, maxRounds));
    owed_ -= due.rounds;
    return due;
}

SecondCatchUp::Due SecondCatchUp::dueUntil(qint64 atMs)
{
    if (atMs >= markMs_)
        return due(atMs, MaxOwedSeconds);
    // The seconds still owed are the last ones before the mark: those ended by
    // `atMs` are made up, the ones after it wait.
    Due due;
    const qint64 afterIt = (markMs_ - atMs + 999) / 1000;
    due.rounds = static_cast<int>(std::max<qint64>(0, owed_ - afterIt));
    owed_ -= due.rounds;
    return due;
}

qint64 SecondCatchUp::owedAt(qint64 nowMs) const
{
    return std::min(MaxOwedSeconds, owed_ + std::max<qint64>(0, nowMs - markMs_) / 1000);
}

} // namespace ov
