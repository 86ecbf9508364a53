#include "server/host/ServerProcess.h"

#include "common/rpc/ObjectServer.h"
#include "server/datastore/OVLngMessages.h"
#include "server/datastore/OVWebEncodings.h"
#include "server/sessions/DatabaseCatalog.h"
#include "server/sessions/OVApplications.h"
#include "server/sessions/OVLogonProfiles.h"
#include "server/sessions/OVPriceLists.h"
#include "server/sessions/OVSecurityProfiles.h"
#include "server/host/CentralRegistration.h"
#include "server/host/pages/PageEngine.h"
#include "server/host/web/WebHost.h"
#include "server/host/OVdbUsageStore.h"
#include "server/host/ProcessHostServices.h"
#include "server/host/ProcessTimerWork.h"
#include "server/host/ServerTimers.h"
#include "server/host/TestHooks.h"
#include "server/hub/ClientConnections.h"
#include "server/hub/OVWorkstations.h"
#include "server/hub/OVdbHubStore.h"
#include "server/sessions/OVAdvertisementProfiles.h"
#include "server/sessions/SendGate.h"
#include "server/sessions/SessionCatalogues.h"
#include "server/host/SingleInstanceGuard.h"
#include "server/host/WorkstationListener.h"
#include "server/sessions/BillStore.h"
#include "server/sessions/CustomerLogon.h"
#include "server/sync/SynchCounters.h"

namespace ov {

ServerProcess::ServerProcess(const Clock& processClock) : clock(processClock) {}

ServerProcess::~ServerProcess() = default;

} // namespace ov
