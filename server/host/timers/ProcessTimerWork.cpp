/*
 * Carries the timers' calls to the parts of the running server. Each second brings a hub round and
 * then housekeeping, and each counted minute a file check and the usage counting. Parts of the
 * process may be absent, so each is tested before use and its work is left out when it is not
 * there.
 */
#include "server/host/timers/ProcessTimerWork.h"

#include "server/datastore/OVdb.h"
#include "server/host/timers/MinuteUsage.h"
#include "server/hub/AutomaticShift.h"
#include "server/host/timers/SecondCatchUp.h"
#include "server/sessions/ConnectionHold.h"
#include "server/host/timers/OVdbUsageStore.h"
#include "server/host/process/ServerProcess.h"
#include "server/host/listener/WorkstationListener.h"
#include "server/host/pages/workers/PageProcesses.h"
#include "server/hub/OVWorkstations.h"
#include "server/sessions/OVBill.h"
#include "server/sessions/OVWorkstation.h"
#include "server/sync/SiteExchange.h"

namespace ov {

ProcessTimerWork::ProcessTimerWork(ServerProcess& process) : process_(process)
{
    // Decided once, here: the database and its hold must already be set in the process, or this
    // object never checks the file.
    if (process_.database && process_.storeHold)
        databaseFile_.emplace(process_.context, *process_.database->cnn, *process_.storeHold);
}

bool ProcessTimerWork::loading() const
{
    return process_.loading;
}

void ProcessTimerWork::tickRound()
{
    if (process_.hub)
        process_.hub->tickAll();
}

// The timers call this before they run the made-up rounds, so the sessions listed are those
// running at that moment. With nothing owed before, a hold of 700 s gives 600 s made up and 100 s
// not.
void ProcessTimerWork::secondsNotMadeUp(qint64 heldSeconds, qint64 notMadeUp)
{
    // The desk settles by hand what no round charged; the log says how much
    // it is, and for which sessions.
    process_.context.report(QStringLiteral("Server"),
                            QStringLiteral("The server could not tick for %1 s (a stopped process or a paused "
                                           "machine). Up to %2 s of it are made up; the last %3 s are not: no "
                                           "session was charged and no usage counted for them. %4")
                                .arg(heldSeconds)
                                .arg(SecondCatchUp::MaxOwedSeconds)
                                .arg(notMadeUp)
                                .arg(runningSessions()));
}

// The sessions the desk settles by hand, each by its station, customer and bill.
QString ProcessTimerWork::runningSessions() const
{
    QStringList sessions;
    if (process_.hub)
        for (const auto& ws : process_.hub->snapshot())
            if (const auto bill = ws->runningBill())
                sessions << QStringLiteral("%1 (customer %2, bill %3)").arg(ws->wsName, bill->CurrentUser()).arg(bill->BillId());
    // Said in words, so that the log line does not end in an empty list.
    if (sessions.isEmpty())
        return QStringLiteral("No session was running.");
    return QStringLiteral("The sessions running: %1.").arg(sessions.join(QStringLiteral(", ")));
}

void ProcessTimerWork::afterSecond()
{
    process_.context.keptWrites.second();
    if (process_.automaticShift)
        process_.automaticShift->second();
    if (process_.listener) {
        process_.listener->closeUnregistered();
        process_.listener->giveUpUndrained();
    }
    if (process_.pageEngine)
        process_.pageEngine->writeFailureCounts();
}

void ProcessTimerWork::minute()
{
    // Stands before the early return, so the file is checked even when there is no hub or usage
    // store.
    checkDatabaseFile();
    if (!process_.hub || !process_.usageStore)
        return;
    const OVWorkstations& hub = *process_.hub;
    const ShiftState& shift = process_.context.shift;
    // Stays empty while no shift is open, and the run then writes nothing.
    std::optional<std::int32_t> openShift;
    if (shift.isOpen())
        openShift = shift.id();
    std::vector<MinuteUsage::Station> stations;
    // Name and state are copied out first, so each station is sorted by a single reading of its
    // state.
    for (const auto& ws : hub.snapshot())
        stations.push_back({ws->wsName, ws->wsState()});
    // Built anew each minute, as it keeps nothing between runs; the running totals live in the
    // store.
    MinuteUsage(*process_.usageStore).run(openShift, stations, process_.clock.now());
}

void ProcessTimerWork::checkDatabaseFile()
{
    if (databaseFile_)
        databaseFile_->check();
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
