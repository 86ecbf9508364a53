#include "server/host/timers/ServerTimers.h"

#include "common/automation/Clock.h"
#include "server/host/timers/TimerWork.h"

namespace ov {

ServerTimers::ServerTimers(const Clock& clock, TimerWork& work, QObject* parent)
    : QObject(parent), clock_(clock), work_(work), catchUp_(clock.elapsedMs())
{
    secondTimer_.setInterval(SecondMs);
    minuteTimer_.setInterval(MinuteMs);
    synchTimer_.setInterval(MinuteMs);
    connect(&secondTimer_, &QTimer::timeout, this, &ServerTimers::onSecond);
    connect(&minuteTimer_, &QTimer::timeout, this, &ServerTimers::onMinute);
    connect(&synchTimer_, &QTimer::timeout, this, &ServerTimers::onSynchMinute);
}

void ServerTimers::start(bool multiSite)
{
    catchUp_ = SecondCatchUp(clock_.elapsedMs());
    secondTimer_.start();
    minuteTimer_.start();
    if (multiSite)
        synchTimer_.start();
}

void ServerTimers::stop()
{
    secondTimer_.stop();
    minuteTimer_.stop();
    synchTimer_.stop();
}

void ServerTimers::onSecond()
{
    if (!work_.loading())
        work_.tickRound();
    // The catch-up runs also while loading: the seconds passed all the same.
    const int extra = catchUp_.extraRounds(clock_.elapsedMs());
    for (int round = 0; round < extra; ++round)
        work_.tickRound();
    work_.afterSecond();
}

void ServerTimers::onMinute()
{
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
