// The write turns kept on a board that the server shares with its page
// workers: a worker's slot shows while its page holds the write lock, and the
// server's writers show how long they have waited, which is what the server
// ends a worker by.
#include "server/datastore/WriteTurn.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

constexpr std::int64_t Millisecond = 1000000;

class WriteTurnBoardTest : public ::testing::Test {
protected:
    void TearDown() override { WriteTurn::attach(nullptr, -1); }

    WriteTurn::Board board{};
};

TEST_F(WriteTurnBoardTest, AWorkersSlotShowsWhileItsPageHoldsTheLock)
{
    WriteTurn::attach(&board, 3);
    EXPECT_TRUE(WriteTurn::endedFromOutside());
    EXPECT_EQ(WriteTurn::holdingSinceNs(board, 3), 0);
    WriteTurn::pageHolds(true);
    EXPECT_GT(WriteTurn::holdingSinceNs(board, 3), 0);
    EXPECT_EQ(WriteTurn::holdingSinceNs(board, 2), 0) << "another worker's slot";
    WriteTurn::pageHolds(false);
    EXPECT_EQ(WriteTurn::holdingSinceNs(board, 3), 0);
}

TEST_F(WriteTurnBoardTest, TheServersWaitIsCountedFromItsFirstTryUntilTheLastWaiterIsDone)
{
    WriteTurn::attach(&board, -1);
    EXPECT_FALSE(WriteTurn::endedFromOutside());
    EXPECT_EQ(WriteTurn::serverWaitingNs(WriteTurn::nowNs()), 0);
    WriteTurn::pageHolds(true);
    EXPECT_EQ(board.holdingSinceNs[0].load(), 0) << "the server holds no slot";

    WriteTurn::serverWaits(true);
    const std::int64_t since = board.serverWaitSinceNs.load();
    ASSERT_GT(since, 0);
    WriteTurn::serverWaits(true);
    WriteTurn::serverWaits(false);
    EXPECT_EQ(WriteTurn::serversWaiting(), 2);
    EXPECT_EQ(board.serverWaitSinceNs.load(), since) << "a second waiter does not start the wait again";
    EXPECT_EQ(WriteTurn::serverWaitingNs(since + 150 * Millisecond), 150 * Millisecond);

    WriteTurn::serverDone();
    EXPECT_EQ(WriteTurn::serverWaitingNs(since + 150 * Millisecond), 150 * Millisecond);
    WriteTurn::serverDone();
    WriteTurn::serverDone();
    EXPECT_EQ(WriteTurn::serversWaiting(), 0) << "never below none";
    EXPECT_EQ(WriteTurn::serverWaitingNs(since + 150 * Millisecond), 0);
}

TEST_F(WriteTurnBoardTest, APageWaitsForItsTurnOnTheSharedBoard)
{
    WriteTurn::attach(&board, 1);
    board.servers.store(1);
    board.lastServerTryNs.store(WriteTurn::nowNs());
    int looks = 0;
    EXPECT_FALSE(WriteTurn::awaitPageTurn([&] { return ++looks > 2; })) << "stopped while the server waits";
    board.servers.store(0);
    EXPECT_TRUE(WriteTurn::awaitPageTurn([] { return true; }));
}

} // namespace
} // namespace ov
