#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace ov {

// What the hub asks of the server host: its windows, the tray icon and the
// registration with the central server.
class HostServices {
public:
    virtual ~HostServices() = default;
    virtual std::int32_t hostWindowHandle() const { return 0; }
    virtual void showServerWindow(bool visible) {}
    virtual void setTrayIcon(bool present) {}
    virtual void closeServerWindow() {}
    // Closing the host window stops the server (its close runs ServerDown).
    virtual void closeHostWindow() {}
    virtual void registerWithCentralServer() {}
    // The device names of the machine's printers; empty when there are none
    // or the print system cannot be asked.
    virtual QStringList printerNames() const { return {}; }
};

} // namespace ov
