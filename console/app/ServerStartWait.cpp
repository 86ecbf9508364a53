#include "console/app/ServerStartWait.h"

#include <algorithm>

namespace ov::console {

ServerStartWait::ServerStartWait(Actions actions, int timeoutMs, int pollMs)
    : actions_(std::move(actions)), timeoutMs_(timeoutMs)
{
    pollTimer_.setInterval(pollMs);
    connect(&pollTimer_, &QTimer::timeout, this, &ServerStartWait::poll);
}

int ServerStartWait::timeoutMsOf(const QString& seconds)
{
    // Above a day the count of milliseconds would pass the width of an int.
    constexpr int LongestSeconds = 24 * 60 * 60;
    bool ok = false;
    const int value = seconds.trimmed().toInt(&ok);
    return (ok && value > 0 ? std::min(value, LongestSeconds) : DefaultTimeoutSeconds) * 1000;
}

void ServerStartWait::begin()
{
    if (actions_.socketAccepts()) {
        finish(Outcome::Reachable);
        return;
    }
    if (!actions_.startServer()) {
        finish(Outcome::ProgramNotStarted);
        return;
    }
    deadline_.setRemainingTime(timeoutMs_);
    pollTimer_.start();
}

void ServerStartWait::poll()
{
    if (actions_.socketAccepts())
        finish(Outcome::Reachable);
    else if (startedServerEndedAlone())
        finish(Outcome::StartedServerEnded);
    else if (deadline_.hasExpired())
        finish(Outcome::TimedOut);
}

// Asked once, when the started server is seen to have ended: the lock tells
// a refused second start, which waits on for the server that holds it.
bool ServerStartWait::startedServerEndedAlone()
{
    if (startedServerGone_ || !actions_.startedServerEnded())
        return false;
    startedServerGone_ = true;
    return !actions_.anotherServerHoldsTheLock();
}

void ServerStartWait::finish(Outcome outcome)
{
    pollTimer_.stop();
    outcome_ = outcome;
    emit finished(outcome);
}

} // namespace ov::console
