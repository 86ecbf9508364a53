#include "server/hub/SecondTimerRound.h"

#include "server/hub/OVWorkstations.h"
#include "server/sessions/OVWorkstation.h"
#include "server/sessions/SendGate.h"
#include "server/sessions/ServerContext.h"
#include "server/sessions/StoreRound.h"

#include <algorithm>

namespace ov {

SecondTimerRound::SecondTimerRound(const Clock& clock, std::shared_ptr<OVWorkstations> hub)
    : clock_(clock), hub_(std::move(hub)), previousSecondsOfDay_(OVWorkstation::secondsOfDay(clock.now()))
{
}

int SecondTimerRound::roundsFor(int previousSecondsOfDay, int nowSecondsOfDay)
{
    const int elapsed = nowSecondsOfDay - previousSecondsOfDay;
    if (elapsed < 0)
        return RoundsAfterClockWentBack; // midnight passed, or the clock was set back
    if (elapsed > MaxRounds)
        return MaxRounds;
    return std::max(elapsed, 1);
}

void SecondTimerRound::run(bool loading)
{
    const int now = OVWorkstation::secondsOfDay(clock_.now());
    const StoreRoundScope writes(hub_->context().writeRound); // one commit for every bill saved in the round
    if (!loading)
        hub_->tickAll();
    const int rounds = roundsFor(previousSecondsOfDay_, now);
    for (int i = 1; i < rounds; ++i)
        hub_->tickAll();
    previousSecondsOfDay_ = now;
    if (SendGate* gate = hub_->context().gate)
        gate->poll();
}

} // namespace ov
