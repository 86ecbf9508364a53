#include "server/host/timers/ServerTimers.h"

#include "common/automation/Clock.h"
#include "server/host/timers/TimerWork.h"

#include <algorithm>

namespace ov {

ServerTimers::ServerTimers(const Clock& clock, TimerWork& work, QObject* parent)
    : QObject(parent), clock_(clock), work_(work), catchUp_(clock.elapsedMs())
{
    secondTimer_.setInterval(SecondMs);
    // A coarse timer may fire up to 5% early; the catch-up counts only whole
    // seconds, so a precise one gives a round at (nearly) every tick.
    secondTimer_.setTimerType(Qt::PreciseTimer);
    synchTimer_.setInterval(MinuteMs);
    connect(&secondTimer_, &QTimer::timeout, this, &ServerTimers::onSecond);
    connect(&synchTimer_, &QTimer::timeout, this, &ServerTimers::onSynchMinute);
}

void ServerTimers::start(bool multiSite)
{
    catchUp_ = SecondCatchUp(clock_.elapsedMs());
    secondsIntoMinute_ = 0;
    stopped_ = false;
    secondTimer_.start();
    if (multiSite)
        synchTimer_.start();
}

void ServerTimers::stop()
{
    stopped_ = true;
    secondTimer_.stop();
    synchTimer_.stop();
}

void ServerTimers::onSecond()
{
    runRounds(catchUp_.due(clock_.elapsedMs()));
    work_.afterSecond();
}

void ServerTimers::catchUp()
{
    if (!stopped_)
        runRounds(catchUp_.dueAll(clock_.elapsedMs()));
}

void ServerTimers::catchUpTo(qint64 atMs)
{
    if (!stopped_)
        runRounds(catchUp_.dueUntil(std::min(atMs, clock_.elapsedMs())));
}

qint64 ServerTimers::secondsOwed() const
{
    return stopped_ ? 0 : catchUp_.owedAt(clock_.elapsedMs());
}

void ServerTimers::runRounds(const SecondCatchUp::Due& due)
{
    if (due.notMadeUp > 0)
        work_.secondsNotMadeUp(due.elapsed, due.notMadeUp);
    for (int round = 0; round < due.rounds; ++round) {
        // The made-up rounds run also while loading: the seconds passed all the same.
        if (round > 0 || !work_.loading())
            work_.tickRound();
        secondTicked();
    }
}

void ServerTimers::secondTicked()
{
    if (++secondsIntoMinute_ < SecondsPerMinute)
        return;
    secondsIntoMinute_ = 0;
    work_.minute();
}

void ServerTimers::onSynchMinute()
{
    ++synchTicks_;
    const int interval = work_.synchInterval();
    // Reaching or passing the interval pulls, so a lowered interval still fires.
    if (interval > 0 && synchTicks_ >= interval) {
        work_.pullCustomers();
        synchTicks_ = 0;
    }
}

} // namespace ov
