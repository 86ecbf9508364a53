#include "tests/support/HelloProbe.h"

#include "tests/support/EventLoop.h"

namespace ov::test {

HelloProbe::HelloProbe(std::uint16_t port, const QString& wsName, int intervalMs) : station_(port), wsName_(wsName)
{
    pace_.setInterval(intervalMs);
    connect(&pace_, &QTimer::timeout, this, &HelloProbe::sayHello);
    connect(&station_, &FakeWorkstation::messagesArrived, this, &HelloProbe::takeAnswers);
}

bool HelloProbe::start(int timeoutMs)
{
    if (!station_.connectToServer())
        return false;
    sayHello();
    if (!runEventsUntil([this] { return answered_ > 0; }, timeoutMs))
        return false;
    resetLongest();
    pace_.start();
    return true;
}

double HelloProbe::longestWaitMs() const
{
    const double current = outstanding_ ? double(waiting_.nsecsElapsed()) / 1e6 : 0;
    return std::max(longest_, current);
}

void HelloProbe::sayHello()
{
    // One hello at a time: a late answer is measured, not hidden by the next.
    if (outstanding_)
        return;
    outstanding_ = true;
    waiting_.start();
    station_.hello(wsName_);
}

void HelloProbe::takeAnswers()
{
    const int count = static_cast<int>(station_.receivedWithCode(AnswerCode).size());
    if (count <= answered_)
        return;
    answered_ = count;
    if (outstanding_)
        longest_ = std::max(longest_, double(waiting_.nsecsElapsed()) / 1e6);
    outstanding_ = false;
}

} // namespace ov::test
