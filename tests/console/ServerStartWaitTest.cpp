#include "console/app/ServerStartWait.h"

#include "tests/support/EventLoop.h"

#include <QTimer>

#include <utility>

#include <gtest/gtest.h>

namespace ov::console {
namespace {

using Outcome = ServerStartWait::Outcome;

constexpr int ShortPollMs = 10;
constexpr int LongTimeoutMs = 10000;

// The server as the wait sees it: a socket that accepts once the server is up,
// and a program that may be missing. A started server comes up after ticks of
// a timer of its own, so it comes up only while the event loop runs.
// A started server that does not come up may end after ticks of its own,
// with the folder's lock held by another server or free.
struct FakeServer {
    bool programThere = true;
    bool up = false;
    int ticksToComeUp = 3;
    bool comesUp = true;
    int ticksToEnd = -1; // never
    bool lockHeldByAnother = false;
    int starts = 0;
    int probes = 0;
    int ticks = 0;
    QTimer startUp;

    FakeServer()
    {
        startUp.setInterval(ShortPollMs);
        QObject::connect(&startUp, &QTimer::timeout, [this] {
            if (++ticks >= ticksToComeUp && comesUp)
                up = true;
        });
    }

    ServerStartWait::Actions actions()
    {
        return {[this] {
                    ++probes;
                    return up;
                },
                [this] {
                    ++starts;
                    if (!programThere)
                        return false;
                    startUp.start();
                    return true;
                },
                [this] { return ticksToEnd >= 0 && ticks >= ticksToEnd; },
                [this] { return lockHeldByAnother; }};
    }
};

struct Finished {
    int count = 0;
    Outcome last = Outcome::Waiting;
};

class ServerStartWaitTest : public testing::Test {
protected:
    void SetUp() override { test::useQtApplication(); }

    static void record(ServerStartWait& wait, Finished& finished)
    {
        QObject::connect(&wait, &ServerStartWait::finished, [&finished](Outcome outcome) {
            ++finished.count;
            finished.last = outcome;
        });
    }

    static bool settles(const ServerStartWait& wait)
    {
        return test::runEventsUntil([&] { return wait.outcome() != Outcome::Waiting; }, LongTimeoutMs * 2);
    }
};

TEST_F(ServerStartWaitTest, ARunningServerIsReachedWithoutAStart)
{
    FakeServer server;
    server.up = true;
    ServerStartWait wait(server.actions(), LongTimeoutMs, ShortPollMs);
    Finished finished;
    record(wait, finished);
    wait.begin();
    EXPECT_EQ(wait.outcome(), Outcome::Reachable);
    EXPECT_EQ(server.starts, 0);
    EXPECT_EQ(finished.count, 1);
    EXPECT_EQ(finished.last, Outcome::Reachable);
}

TEST_F(ServerStartWaitTest, AMissingProgramEndsTheWaitAtOnce)
{
    FakeServer server;
    server.programThere = false;
    ServerStartWait wait(server.actions(), LongTimeoutMs, ShortPollMs);
    Finished finished;
    record(wait, finished);
    wait.begin();
    EXPECT_EQ(wait.outcome(), Outcome::ProgramNotStarted);
    EXPECT_EQ(server.starts, 1);
    EXPECT_EQ(finished.count, 1);
    EXPECT_EQ(finished.last, Outcome::ProgramNotStarted);
}

// The server comes up only through ticks of the event loop: a wait that held
// the loop would see it never.
TEST_F(ServerStartWaitTest, AStartedServerIsReachedOnceItsSocketAcceptsWhileTheEventLoopRuns)
{
    FakeServer server;
    ServerStartWait wait(server.actions(), LongTimeoutMs, ShortPollMs);
    Finished finished;
    record(wait, finished);
    wait.begin();
    EXPECT_EQ(wait.outcome(), Outcome::Waiting);
    ASSERT_TRUE(settles(wait));
    EXPECT_EQ(wait.outcome(), Outcome::Reachable);
    EXPECT_EQ(server.starts, 1);
    EXPECT_GE(server.ticks, server.ticksToComeUp);
    EXPECT_EQ(finished.count, 1);
    EXPECT_EQ(finished.last, Outcome::Reachable);
}

TEST_F(ServerStartWaitTest, AServerThatNeverOpensItsSocketEndsTheWaitWhenTheTimeIsUp)
{
    FakeServer server;
    server.comesUp = false;
    ServerStartWait wait(server.actions(), 200, ShortPollMs);
    Finished finished;
    record(wait, finished);
    wait.begin();
    ASSERT_TRUE(settles(wait));
    EXPECT_EQ(wait.outcome(), Outcome::TimedOut);
    EXPECT_EQ(server.starts, 1);
    EXPECT_GT(server.probes, 2); // it kept looking, not only at the start and the end
    EXPECT_EQ(finished.count, 1);
}

// Two consoles started together: each starts a server, the lock file refuses
// the second, which ends at once, and the second console reaches the first
// one's socket.
TEST_F(ServerStartWaitTest, AStartRefusedByTheRunningStartReachesTheOtherServer)
{
    FakeServer first;
    ServerStartWait firstWait(first.actions(), LongTimeoutMs, ShortPollMs);
    int refusedStarts = 0;
    bool refusedEnded = false;
    ServerStartWait secondWait({[&first] { return first.up; },
                                [&refusedStarts] {
                                    ++refusedStarts;
                                    return true;
                                },
                                [&refusedEnded] { return std::exchange(refusedEnded, true); },
                                [&first] { return first.starts > 0; }},
                               LongTimeoutMs, ShortPollMs);
    firstWait.begin();
    secondWait.begin();
    ASSERT_TRUE(settles(firstWait) && settles(secondWait));
    EXPECT_EQ(firstWait.outcome(), Outcome::Reachable);
    EXPECT_EQ(secondWait.outcome(), Outcome::Reachable);
    EXPECT_EQ(first.starts, 1);
    EXPECT_EQ(refusedStarts, 1);
}

// A started server that ends with the lock free ends the wait at once, long
// before its time is up; one that ends while another holds the lock waits on.
TEST_F(ServerStartWaitTest, AStartedServerThatEndsWithTheLockFreeEndsTheWait)
{
    for (const bool lockHeld : {false, true}) {
        FakeServer server;
        server.comesUp = false;
        server.ticksToEnd = 2;
        server.lockHeldByAnother = lockHeld;
        ServerStartWait wait(server.actions(), lockHeld ? 300 : LongTimeoutMs * 100, ShortPollMs);
        Finished finished;
        record(wait, finished);
        wait.begin();
        ASSERT_TRUE(settles(wait)) << lockHeld;
        EXPECT_EQ(wait.outcome(), lockHeld ? Outcome::TimedOut : Outcome::StartedServerEnded);
        EXPECT_EQ(finished.count, 1);
    }
}

TEST(ServerStartTimeout, WholePositiveSecondsOfTheSettingElseTheDefault)
{
    const struct {
        const char* text;
        int ms;
    } cases[] = {{"", 30000},     {"5", 5000},      {" 12 ", 12000}, {"0", 30000},
                 {"-3", 30000},   {"abc", 30000},   {"1.5", 30000},  {"86400", 86400000},
                 {"99999", 86400000}, {"99999999999", 30000}};
    for (const auto& c : cases)
        EXPECT_EQ(ServerStartWait::timeoutMsOf(QString::fromLatin1(c.text)), c.ms) << c.text;
}

} // namespace
} // namespace ov::console
