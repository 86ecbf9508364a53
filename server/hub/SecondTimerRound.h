#pragma once

#include <memory>

namespace ov {

class OVWorkstations;
class Clock;

// One round of the host's one-second timer: every workstation ticks once, and
// seconds the timer missed are made up, at most MaxRounds ticks in one round.
class SecondTimerRound {
public:
    static constexpr int MaxRounds = 20;
    static constexpr int RoundsAfterClockWentBack = 2;

    SecondTimerRound(const Clock& clock, std::shared_ptr<OVWorkstations> hub);

    // How many ticks a round makes when the previous one ran at the first time of
    // day and this one at the second (seconds since midnight).
    static int roundsFor(int previousSecondsOfDay, int nowSecondsOfDay);

    // While loading, the regular tick is skipped but made-up ones still run.
    void run(bool loading);

private:
    const Clock& clock_;
    std::shared_ptr<OVWorkstations> hub_;
    int previousSecondsOfDay_;
};

} // namespace ov
