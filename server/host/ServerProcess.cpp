#include "server/host/ServerProcess.h"

#include "common/rpc/ObjectServer.h"
#include "server/datastore/OVLngMessages.h"
#include "server/datastore/OVWebEncodings.h"
#include "server/sessions/DatabaseCatalog.h"
#include "server/sessions/OVApplications.h"
#include "server/sessions/OVLogonProfiles.h"
#include "server/sessions/OVPriceLists.h"
#include "server/sessions/OVSecurityProfiles.h"
#include "server/host/ServerTimers.h"
#include "server/host/SingleInstanceGuard.h"
#include "server/host/WorkstationListener.h"
#include "server/sync/CounterStore.h"
#include "server/sync/SynchCounters.h"

namespace ov {

ServerProcess::ServerProcess(const Clock& processClock) : clock(processClock) {}

ServerProcess::~ServerProcess() = default;

} // namespace ov
