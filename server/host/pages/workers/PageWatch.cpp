/*
 * One background thread polls a fixed table of atomic slots and kills the process of a page that
 * broke a bound. A caller fills a slot with watch(), clears it with unwatch() and, when that
 * returns false, can ask reason() for the cause. The pid is the slot's switch: zero means there is
 * nothing to look at, and unwatch() and end() both take it atomically, so only one of them wins a
 * page. The mutex guards the stop flag, not the slots.
 */
#include "server/host/pages/workers/PageWatch.h"

#include "server/host/pages/engine/ResidentMemory.h"

#include <csignal>

namespace ov {

// thread_ is the last member declared, so loop() starts with the slots, mutex and flag already
// built.
PageWatch::PageWatch(const WriteTurn::Board& board) : board_(board), thread_([this] { loop(); })
{
}

PageWatch::~PageWatch()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void PageWatch::watch(int slot, pid_t pid, std::chrono::milliseconds timeLimit, std::size_t memoryLimit,
                      std::size_t startBytes)
{
    if (slot < 0 || slot >= WriteTurn::Slots)
        return;
    Slot& s = slots_[slot];
    // Zero takes the slot out of the poll while its fields change; the pid goes in last, so a look
    // that finds it also finds this page's bounds.
    s.pid.store(0);
    s.reason.store(int(Reason::None));
    s.deadlineNs.store(WriteTurn::nowNs()
                       + std::chrono::duration_cast<std::chrono::nanoseconds>(timeLimit).count()
                       + std::int64_t(KillGraceMs) * 1000000);
    s.memoryLimit.store(memoryLimit);
    s.startBytes.store(startBytes);
    s.pid.store(pid);
}

bool PageWatch::unwatch(int slot)
{
    return slot >= 0 && slot < WriteTurn::Slots && slots_[slot].pid.exchange(0) != 0;
}

PageWatch::Reason PageWatch::reason(int slot) const
{
    return slot >= 0 && slot < WriteTurn::Slots ? Reason(slots_[slot].reason.load()) : Reason::None;
}

void PageWatch::loop()
{
    int sinceMemory = 0;
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, std::chrono::milliseconds(PollMs), [this] { return stopping_; })) {
        sinceMemory += PollMs;
        const bool lookAtMemory = sinceMemory >= MemoryPollMs;
        if (lookAtMemory)
            sinceMemory = 0;
        const std::int64_t now = WriteTurn::nowNs();
        for (int slot = 0; slot < WriteTurn::Slots; ++slot)
            look(slot, now, lookAtMemory);
    }
}

void PageWatch::look(int slot, std::int64_t now, bool lookAtMemory)
{
    Slot& s = slots_[slot];
    const pid_t pid = s.pid.load();
    if (pid <= 0)
        return;
    if (now > s.deadlineNs.load())
        return end(s, pid, Reason::Time);
    if (WriteTurn::holdingSinceNs(board_, slot) != 0
        && WriteTurn::serverWaitingNs(now) >= std::int64_t(WriteWaitMs) * 1000000)
        return end(s, pid, Reason::WriteLock);
    if (lookAtMemory && pastMemoryBound(s, pid))
        end(s, pid, Reason::Memory);
}

bool PageWatch::pastMemoryBound(const Slot& slot, pid_t pid)
{
    const std::size_t bytes = ResidentMemory::bytesOf(pid);
    const std::size_t start = slot.startBytes.load();
    const std::size_t limit = slot.memoryLimit.load();
    // Testing bytes > start first keeps the unsigned difference from wrapping. With a start of 60
    // MB and a limit of 100 MB, the worker is ended above 210 MB.
    return bytes > start && bytes - start > limit + limit / 2;
}

void PageWatch::end(Slot& slot, pid_t pid, Reason why)
{
    // Only while the page is still watched: a page answered meanwhile took
    // the slot back (unwatch), and the worker may already run the next one.
    pid_t watched = pid;
    if (!slot.pid.compare_exchange_strong(watched, 0))
        return;
    int none = int(Reason::None);
    slot.reason.compare_exchange_strong(none, int(why));
    ::kill(pid, SIGKILL);
}

} // namespace ov
