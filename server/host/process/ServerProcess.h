#pragma once

#include "server/datastore/OVdb.h"
#include "server/host/connection/AccessCode.h"
#include "server/sessions/BillingServices.h"
#include "server/sessions/ServerContext.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace ov {

class CentralRegistration;
class ClientConnections;
class Clock;
class AutomaticShift;
class BillStore;
class ConnectionHold;
class CustomerLogon;
class OVAdvertisementProfiles;
class OVdbHubStore;
class OVdbUsageStore;
class OVWorkstations;
class ProcessHostServices;
class ProcessTimerWork;
class SendGate;
class SessionCatalogues;
class ManualClock;
class TestHooks;
class DatabaseMaintenance;
class ServerTimers;
class SingleInstanceGuard;
class SynchCounters;
class DatabaseCatalog;
class OVApplications;
class OVLngMessages;
class OVLogonProfiles;
class OVPriceLists;
class OVSecurityProfiles;
class OVWebEncodings;
class WorkstationListener;
class WebHost;
class PageProcesses;
namespace rpc {
class ObjectServer;
}

// The process-wide objects and values of the running server, one of each for
// the life of the process. Start-up fills them in its order; shutdown lets go.
struct ServerProcess {
    // The local object socket in the program folder, where the console and the
    // pages' host find OVConnection.
    static constexpr const char* ObjectSocketName = "OVServer2004.sock";

    explicit ServerProcess(const Clock& processClock);
    ~ServerProcess();

    const Clock& clock;
    // The same clock when the test hooks run the time; null otherwise.
    ManualClock* steppedClock = nullptr;
    std::unique_ptr<SingleInstanceGuard> instanceGuard;
    OVdbPtr database;
    // The database's connection as the kept writes hold and release it.
    std::unique_ptr<ConnectionHold> storeHold;
    // The bills' statements, which also keep the synchronisation counters: both
    // write on the database's one connection, so a counter moves with its change.
    // With the catalogues they form the billing services, which start-up makes
    // before the hub and hands to it; declared before the hub, they outlive it.
    std::unique_ptr<BillStore> billStore;
    std::unique_ptr<SynchCounters> counters;
    std::unique_ptr<BillingServices> billing;
    std::shared_ptr<CustomerLogon> logon;
    std::optional<AccessCode> accessCode;

    // The hub and what it shares with every workstation. The context's pointers
    // lead to the objects below; start-up sets each once its object exists.
    ServerContext context;
    std::unique_ptr<SendGate> gate;
    std::unique_ptr<OVdbHubStore> hubStore;
    std::unique_ptr<ProcessHostServices> hostServices;
    std::shared_ptr<OVWorkstations> hub;
    std::unique_ptr<ClientConnections> connections;

    // The catalogues, created and filled once by start-up; the reload members refill them.
    std::shared_ptr<DatabaseCatalog> catalog;
    std::shared_ptr<OVPriceLists> priceLists;
    std::shared_ptr<OVSecurityProfiles> securityProfiles;
    std::shared_ptr<OVLogonProfiles> logonProfiles;
    std::shared_ptr<OVApplications> applications;
    std::shared_ptr<OVAdvertisementProfiles> advertisementProfiles;
    std::unique_ptr<SessionCatalogues> profiles;
    std::shared_ptr<OVLngMessages> lngMessages;
    std::shared_ptr<OVWebEncodings> webEncodings;

    // Set while start-up loads the catalogues: no hub is handed out and the
    // one-second round is skipped.
    bool loading = true;
    std::uint16_t tcpPort = 0;

    std::unique_ptr<WorkstationListener> listener;
    // The web host, started by the host window's load; shutdown stops it first.
    std::unique_ptr<WebHost> webHost;
    // The runner of the web host's pages; goes before the host it serves.
    std::unique_ptr<PageProcesses> pageEngine;
    std::unique_ptr<OVdbUsageStore> usageStore;
    std::unique_ptr<ProcessTimerWork> timerWork;
    std::unique_ptr<ServerTimers> timers;
    // The automatic shift, while the start could not open it yet.
    std::unique_ptr<AutomaticShift> automaticShift;
    std::unique_ptr<CentralRegistration> registration;
    std::unique_ptr<rpc::ObjectServer> objects;
    // Only when the environment asks for them (see TestHooks).
    std::unique_ptr<TestHooks> testHooks;
    // Made at the first maintenance call; goes first, so a copy still under
    // way ends before what it answers to.
    std::unique_ptr<DatabaseMaintenance> maintenance;
};

} // namespace ov
