/*
 * Keeps the server's writers ahead of page writers by means of counters and timestamps on a board
 * of atomics, which is the process's own until attach() points the calls at a shared one. A server
 * writer announces itself with serverWaits() at each try and leaves with serverDone(); a page goes
 * through awaitPageTurn() before it writes and marks its slot with pageHolds(). The same board
 * carries the count of replaced files, the copies under way and the asks to let kept connections
 * go.
 */
#include "server/datastore/WriteTurn.h"

#include <chrono>
#include <climits>
#include <thread>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ov {

namespace {

// How often a waiting page looks at its stop flag and the board.
constexpr std::chrono::milliseconds StopPoll{2};

WriteTurn::Board& ownBoard()
{
    static WriteTurn::Board board{};
    return board;
}

std::atomic<WriteTurn::Board*> attached{nullptr};
std::atomic<int> ownSlot{-1};

WriteTurn::Board& board()
{
    // Loaded once, so that the test for null and the use see the same pointer even if attach()
    // runs in between.
    WriteTurn::Board* shared = attached.load();
    return shared ? *shared : ownBoard();
}

bool serverAhead(const WriteTurn::Board& b)
{
    // The count alone is not enough: it stays up when a waiter drops out without serverDone().
    // With the limit of 1000 ms, a last try 300 ms ago still holds pages back, one 1000 ms ago no
    // longer does.
    return b.servers.load() > 0
        && WriteTurn::nowNs() - b.lastServerTryNs.load() < std::int64_t(WriteTurn::LongestServerWaitMs) * 1000000;
}

} // namespace

std::int64_t WriteTurn::nowNs()
{
    // The monotonic clock is the machine's: the same in the server and its workers.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void WriteTurn::attach(Board* shared, int slot)
{
    // The slot goes first, so that a thread which already sees the shared board also sees which
    // slot is its own.
    ownSlot.store(slot);
    attached.store(shared);
    // A worker that ended while it kept a connection has let it go with its process.
    if (slot >= 0 && slot < Slots)
        shared->keeping[slot].store(0);
}

bool WriteTurn::endedFromOutside()
{
    return attached.load() && ownSlot.load() >= 0;
}

void WriteTurn::serverWaits(bool first)
{
    Board& b = board();
    const std::int64_t now = nowNs();
    b.lastServerTryNs.store(now);
    // fetch_add returns the count before the addition, so only the writer that takes it from 0 to
    // 1 starts the clock; later tries and further writers leave the start as it is.
    if (first && b.servers.fetch_add(1) == 0)
        b.serverWaitSinceNs.store(now);
}

void WriteTurn::serverDone()
{
    Board& b = board();
    std::int32_t waiting = b.servers.load();
    // A failed exchange reloads `waiting`, so the count is lowered once and never below 0. Only
    // the step from 1 to 0 clears the start of the wait.
    while (waiting > 0 && !b.servers.compare_exchange_weak(waiting, waiting - 1)) {
    }
    if (waiting == 1)
        b.serverWaitSinceNs.store(0);
}

bool WriteTurn::awaitPageTurn(const std::function<bool()>& stopped)
{
    Board& b = board();
    if (!serverAhead(b))
        return true;
    b.pages.fetch_add(1);
    bool turn = false;
    // The turn is looked at before the stop flag, so a page whose turn has come goes on even if it
    // is stopped at that moment.
    while (!(turn = !serverAhead(b)) && !stopped())
        std::this_thread::sleep_for(StopPoll);
    b.pages.fetch_sub(1);
    return turn;
}

void WriteTurn::pageHolds(bool holds)
{
    const int slot = ownSlot.load();
    if (slot < 0 || slot >= Slots)
        return;
    board().holdingSinceNs[slot].store(holds ? nowNs() : 0);
}

std::int64_t WriteTurn::serverWaitingNs(std::int64_t now)
{
    const Board& b = board();
    if (!serverAhead(b))
        return 0;
    const std::int64_t since = b.serverWaitSinceNs.load();
    // `now` is the caller's reading and may be older than the start of the wait; that gives 0, not
    // a negative time.
    return since > 0 && now > since ? now - since : 0;
}

std::int64_t WriteTurn::holdingSinceNs(const Board& b, int slot)
{
    return slot >= 0 && slot < Slots ? b.holdingSinceNs[slot].load() : 0;
}

void WriteTurn::fileReplaced()
{
    board().filesReplaced.fetch_add(1);
}

std::int64_t WriteTurn::filesReplaced()
{
    return board().filesReplaced.load();
}

void WriteTurn::copyBegins()
{
    board().copiesUnderWay.fetch_add(1);
}

void WriteTurn::copyEnds()
{
    Board& b = board();
    std::int32_t under = b.copiesUnderWay.load();
    while (under > 0 && !b.copiesUnderWay.compare_exchange_weak(under, under - 1)) {
    }
}

bool WriteTurn::copyUnderWay()
{
    return board().copiesUnderWay.load() > 0;
}

void WriteTurn::askToLetGo()
{
    // The count moves before the wake, so a woken waiter finds it changed.
    board().letGoAsks.fetch_add(1);
    wakeLetGoWaiters();
}

std::int32_t WriteTurn::letGoAsks()
{
    return board().letGoAsks.load();
}

// The system's wait on a word of shared memory, not private to this process:
// the server's ask reaches the workers' waits.
void WriteTurn::awaitLetGoAsk(std::int32_t seen)
{
    std::atomic<std::int32_t>& word = board().letGoAsks;
    // The system compares the word with `seen` once more before it sleeps, so an ask that arrives
    // between this test and the call is not slept through.
    if (word.load() != seen)
        return;
    ::syscall(SYS_futex, reinterpret_cast<std::int32_t*>(&word), FUTEX_WAIT, seen, nullptr, nullptr, 0);
}

void WriteTurn::wakeLetGoWaiters()
{
    ::syscall(SYS_futex, reinterpret_cast<std::int32_t*>(&board().letGoAsks), FUTEX_WAKE, INT_MAX, nullptr, nullptr,
              0);
}

void WriteTurn::keepsConnection(bool keeps)
{
    Board& b = board();
    const int slot = ownSlot.load();
    // With a slot the flag is simply set, and repeating a call changes nothing. Without one,
    // threads share a counter, so each call with true needs exactly one with false.
    if (slot >= 0 && slot < Slots) {
        b.keeping[slot].store(keeps ? 1 : 0);
        return;
    }
    if (keeps)
        b.keepingWithoutSlot.fetch_add(1);
    else
        b.keepingWithoutSlot.fetch_sub(1);
}

bool WriteTurn::anyKeepsConnection()
{
    const Board& b = board();
    if (b.keepingWithoutSlot.load() > 0)
        return true;
    for (const std::atomic<std::int32_t>& keeps : b.keeping) {
        if (keeps.load() != 0)
            return true;
    }
    return false;
}

int WriteTurn::serversWaiting()
{
    return board().servers.load();
}

int WriteTurn::pagesWaiting()
{
    return board().pages.load();
}

} // namespace ov
