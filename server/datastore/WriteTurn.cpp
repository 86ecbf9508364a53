#include "server/datastore/WriteTurn.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace ov {

namespace {

using Clock = std::chrono::steady_clock;

// How often a waiting page looks at its stop flag.
constexpr std::chrono::milliseconds StopPoll{5};

struct Turns {
    std::mutex mutex;
    std::condition_variable changed;
    int servers = 0;
    int pages = 0;
    Clock::time_point lastServerTry{};
};

Turns& turns()
{
    static Turns shared;
    return shared;
}

bool serverAhead(const Turns& t)
{
    return t.servers > 0 && Clock::now() - t.lastServerTry < std::chrono::milliseconds(WriteTurn::LongestServerWaitMs);
}

} // namespace

void WriteTurn::serverWaits(bool first)
{
    Turns& t = turns();
    std::lock_guard lock(t.mutex);
    if (first)
        ++t.servers;
    t.lastServerTry = Clock::now();
}

void WriteTurn::serverDone()
{
    Turns& t = turns();
    {
        std::lock_guard lock(t.mutex);
        if (t.servers > 0)
            --t.servers;
    }
    t.changed.notify_all();
}

bool WriteTurn::awaitPageTurn(const std::function<bool()>& stopped)
{
    Turns& t = turns();
    std::unique_lock lock(t.mutex);
    if (!serverAhead(t))
        return true;
    ++t.pages;
    bool turn = false;
    while (!(turn = !serverAhead(t)) && !stopped())
        t.changed.wait_for(lock, StopPoll);
    --t.pages;
    return turn;
}

int WriteTurn::serversWaiting()
{
    std::lock_guard lock(turns().mutex);
    return turns().servers;
}

int WriteTurn::pagesWaiting()
{
    std::lock_guard lock(turns().mutex);
    return turns().pages;
}

} // namespace ov
