#pragma once

#include "server/datastore/OVdb.h"
#include "server/host/AccessCode.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace ov {

class Clock;
class CounterStore;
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
    std::unique_ptr<SingleInstanceGuard> instanceGuard;
    OVdbPtr database;
    std::unique_ptr<CounterStore> counterStore;
    std::unique_ptr<SynchCounters> counters;
    std::optional<AccessCode> accessCode;
    DispatchPtr hub;

    // The catalogues, created and filled once by start-up; the reload members refill them.
    std::shared_ptr<DatabaseCatalog> catalog;
    std::shared_ptr<OVPriceLists> priceLists;
    std::shared_ptr<OVSecurityProfiles> securityProfiles;
    std::shared_ptr<OVLogonProfiles> logonProfiles;
    std::shared_ptr<OVApplications> applications;
    std::shared_ptr<OVLngMessages> lngMessages;
    std::shared_ptr<OVWebEncodings> webEncodings;

    // Set while start-up loads the catalogues: no hub is handed out and the
    // one-second round is skipped.
    bool loading = true;
    std::int16_t tcpPort = 0;
    QString langID;
    QString langVer;

    std::unique_ptr<WorkstationListener> listener;
    std::unique_ptr<ServerTimers> timers;
    std::unique_ptr<rpc::ObjectServer> objects;
};

} // namespace ov
