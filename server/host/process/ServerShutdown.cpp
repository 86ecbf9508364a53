#include "server/host/process/ServerShutdown.h"

#include "common/rpc/ObjectServer.h"
#include "server/datastore/Connection.h"
#include "server/datastore/OVdb.h"
#include "server/host/maintenance/DatabaseMaintenance.h"
#include "server/host/pages/workers/PageProcesses.h"
#include "server/host/process/ServerProcess.h"
#include "server/host/timers/ProcessTimerWork.h"
#include "server/host/timers/ServerTimers.h"
#include "server/host/listener/WorkstationListener.h"
#include "server/host/web/WebHost.h"
#include "server/hub/OVWorkstations.h"

namespace ov {

using namespace Qt::StringLiterals;

void ServerShutdown::run(std::function<void()> ended)
{
    endMaintenanceCopy();
    // The sessions' last bills go nowhere but to the file at the database's path.
    if (process_.timerWork)
        process_.timerWork->checkDatabaseFile();
    stopWebHost();
    stopTimersAndListening();
    takeDownHub();
    writeKeptOrTellThem();
    closeConnections();
    releaseObjects();
    letOutputLeave(std::move(ended));
}

// A compaction's or restore's copy under way is abandoned, the live file as
// it was, and its caller answered; the connection is open again, so the
// sessions' last bills and the money kept meanwhile are written.
void ServerShutdown::endMaintenanceCopy()
{
    if (process_.maintenance)
        copyEnded_ = process_.maintenance->abandon();
}

void ServerShutdown::stopWebHost()
{
    // Pages end first: none makes a payment once its answer can no longer go out.
    if (process_.pageEngine)
        process_.pageEngine->stop(copyEnded_);
    if (process_.webHost)
        process_.webHost->stop();
}

void ServerShutdown::stopTimersAndListening()
{
    if (process_.timers)
        process_.timers->stop();
    process_.context.secondsOwed.setSource({});
    if (process_.listener) {
        process_.listener->setBeforeEvents({});
        process_.listener->stopListening();
    }
    if (process_.objects)
        process_.objects->setBeforeCalls({});
    if (process_.pageEngine)
        process_.pageEngine->setBeforeCalls({});
}

void ServerShutdown::takeDownHub()
{
    // The event log, every workstation's disconnect, the consoles' ServerDown
    // and UpdateShift, and the end of the open server session.
    if (process_.hub)
        process_.hub->ServerDown();
}

// The bills finished by the hub's end included: the store is tried once more,
// waiting a few seconds for another program's lock (nobody is served any more);
// what it still does not take stays in the journal for the next start, and is
// said in full. A journal left with nothing in it goes.
void ServerShutdown::writeKeptOrTellThem()
{
    KeptWrites& kept = process_.context.keptWrites;
    if (!kept.empty())
        writeKeptNow(kept);
    kept.removeEmptyJournal();
}

void ServerShutdown::writeKeptNow(KeptWrites& kept)
{
    Connection* connection = process_.database ? process_.database->cnn.get() : nullptr;
    if (connection)
        connection->setBusyTimeout(StorePatienceMs);
    const bool written = kept.retry();
    if (connection)
        connection->setBusyTimeout(Connection::LoopBusyTimeoutMs);
    if (!written)
        kept.reportUnwritten();
}

void ServerShutdown::closeConnections()
{
    // Connections that never named a workstation are not the hub's: close them
    // too, so nothing registers while the last messages leave.
    if (process_.listener)
        process_.listener->closeAll();
}

void ServerShutdown::releaseObjects()
{
    process_.objects.reset();
}

void ServerShutdown::letOutputLeave(std::function<void()> ended)
{
    // The hub closed every workstation's socket; each hands out what it still
    // holds before it goes.
    if (process_.listener)
        process_.listener->whenClosed(FlushLimitMs, std::move(ended));
    else
        ended();
}

} // namespace ov
