/*
 * Checks that the one-second timer turns the seconds passed since its last run into rounds, and
 * that those rounds reach the workstations' tick counters; the second test compares with one
 * starting value, so its numbers add up.
 */
#include "server/hub/SecondTimerRound.h"
#include "tests/support/HubFixture.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

TEST(SecondTimerRound, MissedSecondsAreMadeUpAtMostTwentyTicksARound)
{
    struct Case {
        int previous, now, rounds;
    };
    // The same second still gives one round, a gap of 21 is cut to 20, and a negative gap gives 2.
    const Case cases[] = {
        {100, 100, 1}, {100, 101, 1}, {100, 102, 2}, {100, 120, 20}, {100, 121, 20}, {100, 5000, 20},
        {86399, 0, 2}, // midnight: the difference is negative
        {500, 400, 2}, // the clock was set back
    };
    for (const Case& c : cases)
        EXPECT_EQ(SecondTimerRound::roundsFor(c.previous, c.now), c.rounds) << c.previous << "->" << c.now;
}

TEST(SecondTimerRound, ARoundTicksEveryWorkstationAndSkipsTheRegularTickWhileLoading)
{
    test::HubFixture f;
    const auto a = f.hub->Add(10000, QStringLiteral("A"), -1);
    const auto b = f.hub->Add(10001, QStringLiteral("B"), -1);
    SecondTimerRound timer(f.clock, f.hub);
    const int start = a->tickCounter();

    f.clock.advanceSeconds(1);
    timer.run(false);
    EXPECT_EQ(a->tickCounter() - start, 1);

    f.clock.advanceSeconds(45); // the timer was held up
    timer.run(false);
    // The 45 seconds count as 20 ticks, on top of the one before: 1 + 20 = 21.
    EXPECT_EQ(a->tickCounter() - start, 21);
    EXPECT_EQ(b->tickCounter() - start, 21);

    f.clock.advanceSeconds(3);
    timer.run(true);
    // Three rounds are due, but the regular tick is left out while loading, so two are added: 21 +
    // 2 = 23.
    EXPECT_EQ(a->tickCounter() - start, 23);
}

} // namespace
} // namespace ov
