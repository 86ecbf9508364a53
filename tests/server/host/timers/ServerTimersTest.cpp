#include "server/host/timers/ServerTimers.h"
#include "server/host/timers/SecondCatchUp.h"
#include "server/host/timers/TimerWork.h"
#include "tests/support/EventLoop.h"
#include "common/automation/ManualClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace ov {
namespace {

class CountingWork : public TimerWork {
public:
    bool loading() const override { return loadingFlag; }
    void tickRound() override { ++rounds; }
    void secondsNotMadeUp(qint64 held, qint64 dropped) override { notMadeUp.push_back({held, dropped}); }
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
    std::vector<std::pair<qint64, qint64>> notMadeUp;
};

struct Timers {
    ManualClock clock;
    CountingWork work;
    ServerTimers timers{clock, work};

    void tickAfter(qint64 ms)
    {
        clock.advanceMs(ms);
        timers.onSecond();
    }
};

// Only whole seconds passed are ticked: a tick before the next whole second
// (a timer that fired early) makes no round, and none is rounded up.
TEST(ServerTimers, LateTicksAreMadeUpByTheWholeElapsedSecondsUpToTwenty)
{
    struct Case {
        qint64 lateMs;
        int rounds;
    };
    const Case cases[] = {
        {1000, 1}, {1400, 1}, {1500, 1}, {1999, 1}, {2500, 2}, {3500, 3}, {3600, 3}, {20'000, 20}, {90'000, 20},
        {0, 0}, {999, 0},
    };
    for (const Case& c : cases) {
        Timers t;
        t.clock.advanceMs(c.lateMs);
        t.timers.onSecond();
        EXPECT_EQ(t.work.rounds, c.rounds) << c.lateMs << " ms";
        EXPECT_EQ(t.work.seconds, 1);
    }
}

// A server that could not tick (a stopped process, a paused machine) makes up
// every second that passed over the ticks after it, at most twenty rounds a
// tick; the minute's work runs on every sixtieth second ticked, made-up ones
// included. Up to the cap; the seconds beyond it are left out and said.
TEST(ServerTimers, EverySecondOfAPauseIsMadeUpOverTheFollowingTicksUpToTheCap)
{
    struct Case {
        qint64 pauseSeconds;
        qint64 ticked;    // seconds ticked once made up, the tick's own second included
        qint64 notMadeUp; // seconds left out at the first tick
    };
    const Case cases[] = {
        {19, 20, 0},
        {20, 21, 0},
        {120, 121, 0},
        {SecondCatchUp::MaxOwedSeconds - 1, SecondCatchUp::MaxOwedSeconds, 0},
        {SecondCatchUp::MaxOwedSeconds, SecondCatchUp::MaxOwedSeconds, 1},
        {86'400, SecondCatchUp::MaxOwedSeconds, 86'401 - SecondCatchUp::MaxOwedSeconds},
    };
    constexpr int Ticks = 100; // more than the cap needs at twenty rounds a tick
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pauseSeconds);
        Timers t;
        t.clock.advanceMs(c.pauseSeconds * 1000);
        int mostRounds = 0;
        for (int tick = 0; tick < Ticks; ++tick) {
            const int before = t.work.rounds;
            t.tickAfter(1000);
            mostRounds = std::max(mostRounds, t.work.rounds - before);
        }
        EXPECT_EQ(t.work.rounds, c.ticked + Ticks - 1);
        EXPECT_EQ(mostRounds, std::min<qint64>(c.ticked, SecondCatchUp::MaxRounds));
        EXPECT_EQ(t.work.minutes, t.work.rounds / 60);
        if (c.notMadeUp == 0) {
            EXPECT_TRUE(t.work.notMadeUp.empty());
        } else {
            ASSERT_EQ(t.work.notMadeUp.size(), 1u);
            EXPECT_EQ(t.work.notMadeUp.front(), std::make_pair(c.pauseSeconds + 1, c.notMadeUp));
        }
    }
}

// After a pause, a message that came during it is handled at the time it
// came: the seconds before it are ticked first and the ones after it later.
// A message that came before seconds already ticked finds them ticked; the
// seconds still owed are those after the last time handled.
TEST(ServerTimers, AMessageThatCameDuringAPauseFindsOnlyTheSecondsBeforeItTicked)
{
    struct Step {
        qint64 cameAtMs; // into the pause
        int rounds;      // ticked by then
        qint64 owed;     // seconds still owed after it
    };
    const struct {
        qint64 pauseSeconds;
        std::vector<Step> steps;
    } cases[] = {
        {300, {{65'000, 65, 235}, {30'000, 65, 235}, {65'900, 65, 235}, {66'000, 66, 234}, {300'000, 300, 0}}},
        {720, {{130'400, 130, 590}, {719'999, 719, 1}}},
        {300, {{0, 0, 300}, {999, 0, 300}, {1000, 1, 299}}},
        // Later than the clock's time counts as now.
        {10, {{60'000, 10, 0}}},
    };
    for (const auto& c : cases) {
        Timers t;
        t.timers.start(false);
        t.clock.advanceMs(c.pauseSeconds * 1000);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(std::to_string(c.pauseSeconds) + " s paused, came at " + std::to_string(step.cameAtMs));
            t.timers.catchUpTo(step.cameAtMs);
            EXPECT_EQ(t.work.rounds, step.rounds);
            EXPECT_EQ(t.timers.secondsOwed(), step.owed);
        }
        t.timers.stop();
    }
}

// Seconds that ticks left owed (twenty a tick) lie just before the last
// second counted: a message that came before them finds them still owed.
TEST(ServerTimers, SecondsStillOwedBeforeAMessageAreTickedBeforeIt)
{
    Timers t;
    t.timers.start(false);
    t.tickAfter(100'000); // 20 ticked, 80 owed: seconds 21 to 100
    ASSERT_EQ(t.work.rounds, 20);
    t.timers.catchUpTo(50'000);
    EXPECT_EQ(t.work.rounds, 50);
    EXPECT_EQ(t.timers.secondsOwed(), 50);
    t.timers.catchUpTo(20'000);
    EXPECT_EQ(t.work.rounds, 50);
    t.timers.catchUpTo(100'000);
    EXPECT_EQ(t.work.rounds, 100);
    EXPECT_EQ(t.timers.secondsOwed(), 0);
    t.timers.stop();
}

// The minute's work keeps step with the seconds ticked, not with a clock of
// its own: a regular second each, then a two-minute pause.
TEST(ServerTimers, TheMinutesWorkRunsOnEverySixtiethSecondTicked)
{
    Timers t;
    for (int second = 1; second <= 59; ++second)
        t.tickAfter(1000);
    EXPECT_EQ(t.work.minutes, 0);
    t.tickAfter(1000);
    EXPECT_EQ(t.work.minutes, 1);
    t.tickAfter(120'000);
    for (int tick = 1; tick < 6; ++tick)
        t.tickAfter(0); // the clock stands: only owed seconds are ticked
    EXPECT_EQ(t.work.rounds, 180);
    EXPECT_EQ(t.work.minutes, 3);
}

// What a tick finds beyond the last whole second is carried to the next.
TEST(ServerTimers, ThePartOfASecondLeftOverIsCarriedNeverRoundedUp)
{
    Timers t;
    const struct {
        qint64 afterMs;
        int rounds;
    } ticks[] = {{1400, 1}, {1100, 1}, {500, 1}, {600, 0}, {400, 1}, {1999, 1}, {1, 1}};
    for (const auto& tick : ticks) {
        const int before = t.work.rounds;
        t.tickAfter(tick.afterMs);
        EXPECT_EQ(t.work.rounds - before, tick.rounds) << "at " << t.clock.elapsedMs() << " ms";
    }
    EXPECT_EQ(t.work.rounds, t.clock.elapsedMs() / 1000);
}

// Ticks a timer gives about once a second, at every phase against the
// elapsed clock and with jitter either way (a timer that fires a little early
// or late, now and then one held for several seconds), over an hour: at every
// tick the seconds ticked are the whole seconds that passed, so no minute is
// charged before its time has passed, and none is lost.
TEST(ServerTimers, OverAnHourAtEveryPhaseAndJitterTheTickedSecondsAreTheElapsedOnes)
{
    std::mt19937 random(20'261'217);
    std::uniform_int_distribution<int> jitter(-3, 3);
    std::uniform_int_distribution<int> oneIn(0, 599);
    constexpr int TicksAnHour = 3600;
    for (qint64 phaseMs = 0; phaseMs < 1000; phaseMs += 25) {
        SCOPED_TRACE(phaseMs);
        Timers t; // counts from here; its ticks come at the phase after each second
        const qint64 startMs = t.clock.elapsedMs();
        t.clock.advanceMs(phaseMs);
        for (int tick = 0; tick < TicksAnHour; ++tick) {
            const qint64 held = oneIn(random) == 0 ? 3000 : 0;
            t.tickAfter(1000 + jitter(random) + held);
            ASSERT_EQ(t.work.rounds, (t.clock.elapsedMs() - startMs) / 1000) << "tick " << tick;
        }
        EXPECT_EQ(t.work.minutes, (t.clock.elapsedMs() - startMs) / 60'000);
        EXPECT_GE(t.work.minutes, 59); // the ticks spanned about an hour
    }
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
