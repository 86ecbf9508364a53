#include "server/host/ServerShutdown.h"

#include "common/rpc/ObjectServer.h"
#include "server/host/ServerProcess.h"
#include "server/host/ServerTimers.h"
#include "server/host/WorkstationListener.h"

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
    if (process_.database)
        process_.database->WriteLog(u"OVServer"_s, u"OV Server service terminated!"_s);
}

void ServerShutdown::releaseObjects()
{
    process_.hub.reset();
    process_.objects.reset();
}

} // namespace ov
