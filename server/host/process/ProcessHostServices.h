#pragma once

#include "server/host/process/ServerWindowHost.h"
#include "server/services/HostServices.h"

#include <functional>
#include <memory>

namespace ov {

struct ServerProcess;

// What the hub asks of the host: the server window and its tray icon when the
// program runs with a display (without one, showing and hiding them does
// nothing); closing the host window runs the orderly shutdown; the
// registration goes to the central server of multi-site mode.
class ProcessHostServices : public HostServices {
public:
    ProcessHostServices(ServerProcess& process, std::function<void()> stopServer)
        : process_(process), stopServer_(std::move(stopServer))
    {
    }

    void closeHostWindow() override;
    void registerWithCentralServer() override;
    QStringList printerNames() const override;
    void showServerWindow(bool visible) override;
    void setTrayIcon(bool present) override;
    void closeServerWindow() override;

    // Set by the program when it has a display.
    void setServerWindow(std::unique_ptr<ServerWindowHost> window) { window_ = std::move(window); }
    ServerWindowHost* serverWindow() const { return window_.get(); }

private:
    ServerProcess& process_;
    std::function<void()> stopServer_;
    std::unique_ptr<ServerWindowHost> window_;
};

} // namespace ov
