#pragma once

#include "server/host/process/ServerWindowHost.h"

#include <memory>

namespace ov {

class frmSys;
struct ServerProcess;

// The server window of a program that runs with a display: loaded on its
// first showing, then shown, hidden, restored and at last unloaded.
class ServerWindow : public ServerWindowHost {
public:
    explicit ServerWindow(ServerProcess& process, bool trayAvailable = ServerWindow::trayAvailable());
    ~ServerWindow() override;

    // Whether the environment names a display: only then does the program
    // make a GUI application and a window.
    static bool hasDisplay();
    // Whether the desktop shows tray icons.
    static bool trayAvailable();

    void show() override;
    void hide() override;
    void setTrayIcon(bool present) override;
    void restore() override;
    void unload() override;
    bool saveImage(const QString& file) override;
    QStringList statusPanels() const override;

    frmSys* window() const { return window_.get(); }

private:
    ServerProcess& process_;
    bool trayAvailable_;
    std::unique_ptr<frmSys> window_;
};

} // namespace ov
