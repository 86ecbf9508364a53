#pragma once

#include "server/datastore/WriteTurn.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

#include <sys/types.h>

namespace ov {

// Watches the page workers' processes from a thread of its own (the loop
// itself may be the server's writer that waits) and ends (SIGKILL) the
// worker whose page passes its time limit by KillGraceMs, grows past its
// memory limit (its resident size, looked at every MemoryPollMs, against
// its size when the page began), or holds the database's write lock while
// one of the server's writers has waited WriteWaitMs. For memory the server
// ends a worker half again past its page's limit (one large step that
// nothing inside can cut): up to that, the worker's own watchdog holds the
// page to its limit, after a collection of its garbage, which the resident
// size counts until it is collected. The first reason a worker was ended for
// is kept for its slot until the next page.
class PageWatch {
public:
    enum class Reason { None = 0, Time, Memory, WriteLock };

    static constexpr int KillGraceMs = 500;
    static constexpr int MemoryPollMs = 50;
    static constexpr int WriteWaitMs = 100;
    static constexpr int PollMs = 10;

    explicit PageWatch(const WriteTurn::Board& board);
    ~PageWatch();
    PageWatch(const PageWatch&) = delete;
    PageWatch& operator=(const PageWatch&) = delete;

    // A page begins in the worker `pid` of `slot`, which holds `startBytes` now.
    void watch(int slot, pid_t pid, std::chrono::milliseconds timeLimit, std::size_t memoryLimit,
               std::size_t startBytes);
    // Its page is over (or its worker gone): no longer watched. False when
    // the watch ended the worker first (its kill may not have landed yet):
    // the worker then takes no further page.
    bool unwatch(int slot);
    Reason reason(int slot) const;

private:
    struct Slot {
        std::atomic<pid_t> pid{0};
        std::atomic<std::int64_t> deadlineNs{0};
        std::atomic<std::size_t> memoryLimit{0};
        std::atomic<std::size_t> startBytes{0};
        std::atomic<int> reason{0};
    };

    void loop();
    void look(int slot, std::int64_t now, bool lookAtMemory);
    static bool pastMemoryBound(const Slot& slot, pid_t pid);
    void end(Slot& slot, pid_t pid, Reason why);

    const WriteTurn::Board& board_;
    Slot slots_[WriteTurn::Slots];
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace ov
