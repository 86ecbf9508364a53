/*
 * Blocks the copying thread in pass() until another thread calls open(), the time limit passes or
 * the copy is abandoned.
 */
#include "server/host/timers/CopyGate.h"

#include <chrono>

namespace ov {

void CopyGate::close()
{
    const std::lock_guard lock(mutex_);
    closed_ = true;
}

void CopyGate::open()
{
    {
        const std::lock_guard lock(mutex_);
        closed_ = false;
    }
    opened_.notify_all();
}

bool CopyGate::waiting() const
{
    const std::lock_guard lock(mutex_);
    return waiting_;
}

// The abandon is seen within a poll.
void CopyGate::pass(const std::atomic<bool>& abandoned)
{
    constexpr auto Poll = std::chrono::milliseconds(10);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(LongestHoldMs);
    std::unique_lock lock(mutex_);
    waiting_ = true;
    // Setting the abandon flag notifies nobody, so the wait wakes every 10 ms to read it and the
    // deadline again.
    while (closed_ && !abandoned && std::chrono::steady_clock::now() < until)
        opened_.wait_for(lock, Poll);
    waiting_ = false;
}

} // namespace ov
