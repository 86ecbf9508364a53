#include "server/host/pages/workers/KeptConnectionWatch.h"

#include "server/datastore/WriteTurn.h"

#include <chrono>

namespace ov {

KeptConnectionWatch::KeptConnectionWatch(std::function<void()> asked) : asked_(std::move(asked))
{
    thread_ = std::thread([this] { watch(); });
}

KeptConnectionWatch::~KeptConnectionWatch()
{
    stopping_.store(true);
    // A wake sent before the thread was in its wait is not kept by the
    // system: it is sent again until the thread has seen the stop.
    while (!ended_.load()) {
        WriteTurn::wakeLetGoWaiters();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    thread_.join();
}

void KeptConnectionWatch::watch()
{
    std::int32_t seen = WriteTurn::letGoAsks();
    while (!stopping_.load()) {
        WriteTurn::awaitLetGoAsk(seen);
        const std::int32_t now = WriteTurn::letGoAsks();
        if (now != seen && !stopping_.load()) {
            seen = now;
            asked_();
        }
    }
    ended_.store(true);
}

} // namespace ov
