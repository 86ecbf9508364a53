#include "common/automation/Clock.h"

#include <QElapsedTimer>

#include <limits>

namespace ov {

namespace {

constexpr qint64 MsPerSecond = 1000;

// The local zone's offset from UTC, looked up at most once a second on each
// thread: the look-up reads the zone's rules from disk, and the time of day is
// asked for on every charged minute of every session. A change of the offset
// (summer time) shows from the next second on.
int localOffsetSeconds(qint64 msSinceEpoch)
{
    thread_local qint64 second = std::numeric_limits<qint64>::min();
    thread_local int offset = 0;
    const qint64 thisSecond = msSinceEpoch / MsPerSecond;
    if (thisSecond != second) {
        offset = QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::LocalTime).offsetFromUtc();
        second = thisSecond;
    }
    return offset;
}

} // namespace

QDateTime SystemClock::now() const
{
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, localOffsetSeconds(ms));
}

qint64 SystemClock::elapsedMs() const
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

const SystemClock& SystemClock::instance()
{
    static const SystemClock clock;
    return clock;
}

} // namespace ov
