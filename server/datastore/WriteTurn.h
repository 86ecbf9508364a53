#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace ov {

// Who goes first to the database's write lock: the server's own writers (the
// loop's money writes) before a page's. The engine hands a freed lock to
// whoever asks first, so a page writing statement after statement could keep
// it from the loop, whose waits are short (250 ms), though each of its
// statements holds it briefly. A server's connection that finds the lock
// taken says so while it waits (serverWaits), and a page's write starts only
// once no server writer waits.
//
// The turns are kept on a board. By default the board is the process's own;
// the server and its page workers share one (attach) in a memory mapping, on
// which each worker's slot shows when its page holds the write lock, so that
// the server sees who keeps its writers waiting and ends that worker.
//
// The board also counts the database files that a compaction or a restore
// replaced (DatabaseHold), in whichever process: a connection looks at its
// file again only when the count moved since it last did, not before every
// statement. And it shows while such a copy is under way, so that a page's
// worker refuses to open the server's file meanwhile without asking the
// server.
//
// A page worker may keep its connection to the server's file between pages.
// A hold of a file (DatabaseHold) asks every such connection to go
// (askToLetGo), which wakes whoever waits for that (awaitLetGoAsk) at once, in
// any process; and each idle worker that keeps one says so (keepsConnection),
// so that the hold waits for those to let go and for nobody else.
class WriteTurn {
public:
    // How long after a server writer last said it waits a page goes on
    // regardless: a waiter that never said it was done (its connection
    // dropped mid-wait) holds no page for long.
    static constexpr int LongestServerWaitMs = 1000;
    // The most page workers, and the one kept for the console's pages.
    static constexpr int Slots = 17;

    // Lives in memory shared between processes: only lock-free atomics.
    struct Board {
        std::atomic<std::int32_t> servers;
        std::atomic<std::int32_t> pages;
        std::atomic<std::int64_t> lastServerTryNs;
        std::atomic<std::int64_t> serverWaitSinceNs;
        // Per page worker: since when its page holds the write lock; 0 when it does not.
        std::atomic<std::int64_t> holdingSinceNs[Slots];
        // How many times a database file was replaced at its path.
        std::atomic<std::int64_t> filesReplaced;
        // How many compactions or restores copy the server's database file now.
        std::atomic<std::int32_t> copiesUnderWay;
        // How many times a hold asked the kept connections to go; 32 bits,
        // the width the system waits on.
        std::atomic<std::int32_t> letGoAsks;
        // Per page worker: 1 while it is idle and keeps a connection open.
        std::atomic<std::int32_t> keeping[Slots];
        // The same, for the page threads of a process without a slot.
        std::atomic<std::int32_t> keepingWithoutSlot;
    };
    static_assert(std::atomic<std::int32_t>::is_always_lock_free);
    static_assert(std::atomic<std::int64_t>::is_always_lock_free);

    // From now on the turns are kept on `board` (zeroed by whoever made it),
    // this process being the page worker of `slot`, or the server for -1.
    static void attach(Board* board, int slot);
    // Whether this process is a page worker that the server ends when its
    // page keeps the server waiting (its page's writes are not timed here).
    static bool endedFromOutside();

    // A server's connection waits for the lock: `first` at its first try of
    // a statement, then at each try after it.
    static void serverWaits(bool first);
    // That connection's wait is over (it has the lock, or gave up).
    static void serverDone();
    // On a page's worker, before a write: returns once no server writer
    // waits, true; false when `stopped` says so first.
    static bool awaitPageTurn(const std::function<bool()>& stopped);
    // A page's write holds the lock (or may: it is trying for it), or no longer.
    static void pageHolds(bool holds);

    // For the server: how long its writers have waited now, 0 when none
    // waits; and since when the worker of `slot` holds the lock (0: it does not).
    static std::int64_t serverWaitingNs(std::int64_t nowNs);
    static std::int64_t holdingSinceNs(const Board& board, int slot);
    static std::int64_t nowNs();

    // A database file was replaced at its path and marked so (after the mark);
    // and how many times that happened, as seen before looking at a file.
    static void fileReplaced();
    static std::int64_t filesReplaced();

    // A compaction or a restore of the server's database file begins its
    // copy, and ends it (its outcome has reached the loop, or it was
    // abandoned); and whether one is under way now.
    static void copyBegins();
    static void copyEnds();
    static bool copyUnderWay();

    // Every idle worker that keeps a connection is asked to close it now.
    static void askToLetGo();
    static std::int32_t letGoAsks();
    // Blocks until the asks have moved from `seen`, or wakeLetGoWaiters() is
    // called (then it may return with the asks unmoved).
    static void awaitLetGoAsk(std::int32_t seen);
    static void wakeLetGoWaiters();
    // This worker (or a page thread of this process) keeps a connection
    // while idle, or no longer; and whether any does.
    static void keepsConnection(bool keeps);
    static bool anyKeepsConnection();

    // For tests: how many wait now.
    static int serversWaiting();
    static int pagesWaiting();
};

} // namespace ov
