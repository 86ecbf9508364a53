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

} // namespace ov
