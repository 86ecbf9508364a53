#include "server/host/timers/ServerTimers.h"
#include "server/host/timers/TimerWork.h"
#include "tests/support/EventLoop.h"
#include "common/automation/ManualClock.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

class CountingWork : public TimerWork {
public:
    bool loading() const override { return loadingFlag; }
    void tickRound() override { ++rounds; }
    void afterSecond() override { ++seconds; }
    void minute() override { ++minutes; }
    int synchInterval() const override { return interval; }
    void pullCustomers() override { ++pulls; }

    bool loadingFlag = false;
    int rounds = 0;
    int seconds = 0;
    int minutes = 0;
    int interval = 0;
    int pulls = 0;
};

struct Timers {
    ManualClock clock;
    CountingWork work;
    ServerTimers timers{clock, work};
};

TEST(ServerTimers, LateTicksAreMadeUpByTheRoundedElapsedSecondsUpToTwenty)
{
    struct Case {
        qint64 lateMs;
        int rounds;
    };
    const Case cases[] = {
        {1000, 1}, {1400, 1}, {1500, 2}, {2500, 2}, {3500, 4}, {3600, 4}, {20'000, 20}, {90'000, 20},
        {0, 1}, // a tick with no time passed still gives its regular round
    };
    for (const Case& c : cases) {
        Timers t;
        t.clock.advanceMs(c.lateMs);
        t.timers.onSecond();
        EXPECT_EQ(t.work.rounds, c.rounds) << c.lateMs << " ms";
        EXPECT_EQ(t.work.seconds, 1);
    }
}

TEST(ServerTimers, TheCatchUpMeasuresFromTheWholeSecondOfTheLastTick)
{
    Timers t;
    t.clock.advanceMs(1400); // mark moves to 1 s
    t.timers.onSecond();
    t.clock.advanceMs(1100); // 2.5 s since start: 1.5 s past the mark, halves to even gives 2
    t.work.rounds = 0;
    t.timers.onSecond();
    EXPECT_EQ(t.work.rounds, 2);
}

TEST(ServerTimers, AWallClockChangeGivesNoBurstOfTicks)
{
    Timers t;
    for (const int days : {1, -1}) {
        t.work.rounds = 0;
        t.clock.setWallClock(t.clock.now().addDays(days));
        t.clock.advanceMs(1000);
        t.timers.onSecond();
        EXPECT_EQ(t.work.rounds, 1);
    }
}

TEST(ServerTimers, WhileLoadingOnlyTheMadeUpRoundsRun)
{
    Timers t;
    t.work.loadingFlag = true;
    t.clock.advanceMs(1000);
    t.timers.onSecond();
    EXPECT_EQ(t.work.rounds, 0);
    t.clock.advanceMs(3000);
    t.timers.onSecond();
    EXPECT_EQ(t.work.rounds, 2);
}

TEST(ServerTimers, TheCustomerPullStartsEachTimeTheCountReachesTheInterval)
{
    Timers t;
    t.work.interval = 15;
    std::vector<int> pullMinutes;
    for (int minute = 1; minute <= 45; ++minute) {
        t.timers.onSynchMinute();
        if (t.work.pulls > static_cast<int>(pullMinutes.size()))
            pullMinutes.push_back(minute);
    }
    EXPECT_EQ(pullMinutes, (std::vector<int>{15, 30, 45}));
}

TEST(ServerTimers, ALoweredIntervalStillPullsAndNoIntervalNeverDoes)
{
    Timers t;
    t.work.interval = 15;
    for (int minute = 0; minute < 10; ++minute)
        t.timers.onSynchMinute();
    t.work.interval = 5; // lowered below the minutes already counted
    t.timers.onSynchMinute();
    EXPECT_EQ(t.work.pulls, 1);
    EXPECT_EQ(t.timers.synchTicks(), 0);

    for (const int interval : {0, -3}) {
        Timers never;
        never.work.interval = interval;
        for (int minute = 0; minute < 100; ++minute)
            never.timers.onSynchMinute();
        EXPECT_EQ(never.work.pulls, 0) << interval;
    }
}

TEST(ServerTimers, TheSynchronisationTimerRunsOnlyInMultiSiteMode)
{
    test::useQtApplication();
    for (const bool multiSite : {false, true}) {
        Timers t;
        t.timers.start(multiSite);
        EXPECT_EQ(t.timers.synchRunning(), multiSite);
        t.timers.stop();
    }
}

} // namespace
} // namespace ov
