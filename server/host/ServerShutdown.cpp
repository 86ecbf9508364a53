#include "server/host/ServerShutdown.h"

#include "common/rpc/ObjectServer.h"
#include "server/host/ServerProcess.h"
#include "server/host/ServerTimers.h"
#include "server/host/WorkstationListener.h"
#include "server/hub/OVWorkstations.h"

namespace ov {

using namespace Qt::StringLiterals;

void ServerShutdown::run()
{
    stopTimersAndListening();
    takeDownHub();
    releaseObjects();
}

void ServerShutdown::stopTimersAndListening()
{
    if (process_.timers)
        process_.timers->stop();
    if (process_.listener)
        process_.listener->stopListening();
}

void ServerShutdown::takeDownHub()
{
    // The event log, every workstation's disconnect, the consoles' ServerDown
    // and UpdateShift, and the end of the open server session.
    if (process_.hub)
        process_.hub->ServerDown();
}

void ServerShutdown::releaseObjects()
{
    process_.objects.reset();
}

} // namespace ov
