#include "server/host/timers/TestHooks.h"

#include "common/automation/ManualClock.h"
#include "server/host/timers/ServerTimers.h"
#include "server/host/timers/TimerWork.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace ov {
namespace {

class CountingWork : public TimerWork {
public:
    bool loading() const override { return false; }
    void tickRound() override { ++rounds; }
    void secondsNotMadeUp(qint64, qint64) override {}
    void afterSecond() override {}
    void minute() override { ++minutes; }
    int synchInterval() const override { return 0; }
    void pullCustomers() override {}

    int rounds = 0;
    int minutes = 0;
};

struct Hooks {
    const QDateTime start{QDate(2027, 6, 15), QTime(12, 0), QTimeZone::utc()};
    ManualClock clock{start};
    CountingWork work;
    ServerTimers timers{clock, work};
    TestHooks hooks{clock, timers};
};

TEST(TestHooks, AStepOfTheWallClockMovesNeitherTheMonotonicClockNorAnyTick)
{
    Hooks h;
    EXPECT_EQ(h.hooks.AdvanceSeconds(3), 3);
    EXPECT_EQ(h.work.rounds, 3);
    EXPECT_EQ(h.hooks.StepWallClock(-5), -5);
    EXPECT_EQ(h.clock.now(), h.start.addSecs(-2));
    EXPECT_EQ(h.clock.elapsedMs(), 3000);
    EXPECT_EQ(h.work.rounds, 3);
    EXPECT_EQ(h.hooks.StepWallClock(3600), 3600);
    EXPECT_EQ(h.clock.now(), h.start.addSecs(3598));
    // At most a day a call, either way.
    EXPECT_EQ(h.hooks.StepWallClock(-200000), -TestHooks::MaxSecondsPerCall);
    EXPECT_EQ(h.clock.now(), h.start.addSecs(3598 - TestHooks::MaxSecondsPerCall));
    EXPECT_EQ(h.clock.elapsedMs(), 3000);
}

// Each advanced second ticks once and every sixtieth runs the minute's work
// once; a pause moves both clocks without a tick, and the ticks after it make
// the paused seconds up, minutes included.
TEST(TestHooks, APauseMovesTheClocksWithoutATickAndTheNextTicksMakeItUp)
{
    Hooks h;
    EXPECT_EQ(h.hooks.AdvanceSeconds(120), 120);
    EXPECT_EQ(h.work.rounds, 120);
    EXPECT_EQ(h.work.minutes, 2);
    EXPECT_EQ(h.hooks.PauseSeconds(120), 120);
    EXPECT_EQ(h.clock.elapsedMs(), 240'000);
    EXPECT_EQ(h.clock.now(), h.start.addSecs(240));
    EXPECT_EQ(h.work.rounds, 120);
    EXPECT_EQ(h.hooks.AdvanceSeconds(60), 60);
    EXPECT_EQ(h.work.rounds, 300);
    EXPECT_EQ(h.work.minutes, 5);
    EXPECT_EQ(h.hooks.PauseSeconds(-5), 0);
    EXPECT_EQ(h.clock.elapsedMs(), 300'000);
}

// With its offset, a start in an hour that a change of summer time repeats
// names one instant, whatever the zone the server runs in.
TEST(TestHooks, AClockStartWithAnOffsetNamesOneInstant)
{
    struct Case {
        const char* start;
        QDateTime utc;
    };
    const Case cases[] = {
        {"2027-10-31T02:59:15+02:00", QDateTime(QDate(2027, 10, 31), QTime(0, 59, 15), QTimeZone::utc())},
        {"2027-10-31T02:59:15+01:00", QDateTime(QDate(2027, 10, 31), QTime(1, 59, 15), QTimeZone::utc())},
        {"2027-06-15T12:00:15Z", QDateTime(QDate(2027, 6, 15), QTime(12, 0, 15), QTimeZone::utc())},
    };
    const QByteArray saved = qgetenv(TestHooks::ClockStartName);
    const bool wasSet = qEnvironmentVariableIsSet(TestHooks::ClockStartName);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        qputenv(TestHooks::ClockStartName, c.start);
        const std::optional<QDateTime> start = TestHooks::clockStart();
        ASSERT_TRUE(start.has_value());
        EXPECT_EQ(start->toUTC(), c.utc);
    }
    if (wasSet)
        qputenv(TestHooks::ClockStartName, saved);
    else
        qunsetenv(TestHooks::ClockStartName);
}

} // namespace
} // namespace ov
