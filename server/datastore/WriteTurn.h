#pragma once

#include <functional>

namespace ov {

// Who goes first to the database's write lock within the process: the
// server's own writers (the loop's money writes) before a page's. The engine
// hands a freed lock to whoever asks first, so a page writing statement after
// statement could keep it from the loop, whose waits are short (250 ms),
// though each of its statements holds it briefly. A server's connection that
// finds the lock taken says so while it waits (serverWaits), and a page's
// write starts only once no server writer waits.
class WriteTurn {
public:
    // How long after a server writer last said it waits a page goes on
    // regardless: a waiter that never said it was done (its connection
    // dropped mid-wait) holds no page for long.
    static constexpr int LongestServerWaitMs = 1000;

    // A server's connection waits for the lock: `first` at its first try of
    // a statement, then at each try after it.
    static void serverWaits(bool first);
    // That connection's wait is over (it has the lock, or gave up).
    static void serverDone();
    // On a page's worker, before a write: returns once no server writer
    // waits, true; false when `stopped` says so first.
    static bool awaitPageTurn(const std::function<bool()>& stopped);

    // For tests: how many wait now.
    static int serversWaiting();
    static int pagesWaiting();
};

} // namespace ov
