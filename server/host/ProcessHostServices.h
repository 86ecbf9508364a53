#pragma once

#include "server/hub/HostServices.h"

#include <functional>

namespace ov {

struct ServerProcess;

// What the hub asks of the host, on the headless server: there is no server
// window or tray icon yet, so showing and hiding them does nothing; closing the
// host window runs the orderly shutdown; the registration goes to the central
// server of multi-site mode.
class ProcessHostServices : public HostServices {
public:
    ProcessHostServices(ServerProcess& process, std::function<void()> stopServer)
        : process_(process), stopServer_(std::move(stopServer))
    {
    }

    void closeHostWindow() override;
    void registerWithCentralServer() override;
    QStringList printerNames() const override;

private:
    ServerProcess& process_;
    std::function<void()> stopServer_;
};

} // namespace ov
