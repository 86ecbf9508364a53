#pragma once

#include <QString>
#include <QStringList>

namespace ov {

// The server window and its tray icon as the headless host sees them. The
// program sets one only when it runs with a display; without one the server
// has no window and these requests have nowhere to go.
class ServerWindowHost {
public:
    virtual ~ServerWindowHost() = default;
    // Loads the window on first use, shows it and points its pane at the status page.
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void setTrayIcon(bool present) = 0;
    // Brings a loaded window back in its normal state; loads none.
    virtual void restore() = 0;
    // Closes the window and removes the tray icon, at shutdown.
    virtual void unload() = 0;
    // Saves a picture of the loaded window; false without one.
    virtual bool saveImage(const QString& file) = 0;
    // The texts of the status bar's panels; empty without a loaded window.
    virtual QStringList statusPanels() const = 0;
};

} // namespace ov
