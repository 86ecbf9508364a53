#include "server/host/timers/ProcessTimerWork.h"

#include "server/host/timers/MinuteUsage.h"
#include "server/host/timers/OVdbUsageStore.h"
#include "server/host/process/ServerProcess.h"
#include "server/host/listener/WorkstationListener.h"
#include "server/hub/OVWorkstations.h"
#include "server/sessions/OVWorkstation.h"
#include "server/sync/SiteExchange.h"

namespace ov {

bool ProcessTimerWork::loading() const
{
    return process_.loading;
}

void ProcessTimerWork::tickRound()
{
    if (process_.hub)
        process_.hub->tickAll();
}

void ProcessTimerWork::afterSecond()
{
    process_.context.keptWrites.second();
    if (process_.listener) {
        process_.listener->closeUnregistered();
        process_.listener->giveUpUndrained();
    }
}

void ProcessTimerWork::minute()
{
    if (!process_.hub || !process_.usageStore)
        return;
    const OVWorkstations& hub = *process_.hub;
    const ShiftState& shift = process_.context.shift;
    std::optional<std::int32_t> openShift;
    if (shift.isOpen())
        openShift = shift.id();
    std::vector<MinuteUsage::Station> stations;
    for (const auto& ws : hub.snapshot())
        stations.push_back({ws->wsName, ws->wsState()});
    MinuteUsage(*process_.usageStore).run(openShift, stations, process_.clock.now());
}

int ProcessTimerWork::synchInterval() const
{
    return process_.context.options.gSynchInterval;
}

void ProcessTimerWork::pullCustomers()
{
    if (process_.hub)
        process_.hub->exchange()->pull().RequestCustomerAccounts();
}

} // namespace ov
