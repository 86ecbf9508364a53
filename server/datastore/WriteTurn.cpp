#include "server/datastore/WriteTurn.h"

#include <chrono>
#include <thread>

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
    WriteTurn::Board* shared = attached.load();
    return shared ? *shared : ownBoard();
}

bool serverAhead(const WriteTurn::Board& b)
{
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
    ownSlot.store(slot);
    attached.store(shared);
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
    if (first && b.servers.fetch_add(1) == 0)
        b.serverWaitSinceNs.store(now);
}

void WriteTurn::serverDone()
{
    Board& b = board();
    std::int32_t waiting = b.servers.load();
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

int WriteTurn::serversWaiting()
{
    return board().servers.load();
}

int WriteTurn::pagesWaiting()
{
    return board().pages.load();
}

} // namespace ov
