/*
 * Defines the constructor and destructor of the structure that owns the server's objects. They
 * stand here because the header only declares most of the owned types, and a unique_ptr needs the
 * full type to delete its object; hence the long list of includes.
 */
#include "server/host/process/ServerProcess.h"

#include "common/rpc/ObjectServer.h"
#include "server/datastore/OVLngMessages.h"
#include "server/datastore/OVWebEncodings.h"
#include "server/sessions/DatabaseCatalog.h"
#include "server/sessions/OVApplications.h"
#include "server/sessions/OVLogonProfiles.h"
#include "server/sessions/OVPriceLists.h"
#include "server/sessions/OVSecurityProfiles.h"
#include "server/host/process/CentralRegistration.h"
#include "server/host/pages/workers/PageProcesses.h"
#include "server/host/web/WebHost.h"
#include "server/host/timers/OVdbUsageStore.h"
#include "server/host/process/ProcessHostServices.h"
#include "server/host/timers/ProcessTimerWork.h"
#include "server/host/timers/ServerTimers.h"
#include "server/host/timers/TestHooks.h"
#include "server/host/maintenance/DatabaseMaintenance.h"
#include "server/hub/AutomaticShift.h"
#include "server/hub/ClientConnections.h"
#include "server/hub/OVWorkstations.h"
#include "server/hub/OVdbHubStore.h"
#include "server/sessions/OVAdvertisementProfiles.h"
#include "server/sessions/SendGate.h"
#include "server/sessions/SessionCatalogues.h"
#include "server/host/process/SingleInstanceGuard.h"
#include "server/host/listener/WorkstationListener.h"
#include "server/sessions/BillStore.h"
#include "server/sessions/ConnectionHold.h"
#include "server/sessions/CustomerLogon.h"
#include "server/sync/SynchCounters.h"

namespace ov {

// Keeps a reference only: the clock must outlive this object.
ServerProcess::ServerProcess(const Clock& processClock) : clock(processClock) {}

// Members go in reverse order of declaration, so moving one in the header changes the teardown:
// the hub, for example, is released before the billing services declared above it.
ServerProcess::~ServerProcess() = default;

} // namespace ov
