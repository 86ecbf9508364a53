#pragma once

#include "server/host/web/CallbackHolds.h"
#include "server/host/web/CentralServerAddress.h"
#include "server/host/web/OVdbPrivilegedUsers.h"
#include "server/host/web/PrivilegedUserCheck.h"
#include "server/host/web/RequestFilter.h"

#include <memory>

namespace ov {

struct ServerProcess;
class WebHost;

// The request filter of the running server with everything it works on: the
// hub's workstations, the PrivilegedUsers table, the central server option and
// the machine's own addresses.
class ServerRequestFilter {
public:
    static constexpr const char* SettingsSection = "WebHost";
    static constexpr const char* TimeoutKey = "CallbackTimeoutSeconds";

    ServerRequestFilter(ServerProcess& process, WebHost& host);

    // Installs it as the host's filter; the host keeps it.
    static void install(ServerProcess& process, WebHost& host);

    void filter(const WebRequestPtr& request, const WebResponsePtr& response) { filter_.filter(request, response); }

private:
    static std::chrono::milliseconds callbackTimeout();

    OVdbPrivilegedUsers users_;
    PrivilegedUserCheck credentials_;
    CallbackHolds callbacks_;
    CentralServerAddress centralServer_;
    RequestFilter filter_;
};

} // namespace ov
