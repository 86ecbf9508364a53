#include "server/host/window/ServerWindow.h"

#include "server/host/process/ServerProcess.h"
#include "server/host/window/frmSys.h"

#include <QPixmap>
#include <QSystemTrayIcon>

namespace ov {

ServerWindow::ServerWindow(ServerProcess& process, bool trayAvailable)
    : process_(process), trayAvailable_(trayAvailable)
{
}

ServerWindow::~ServerWindow() = default;

bool ServerWindow::hasDisplay()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    return false;
}

bool ServerWindow::trayAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void ServerWindow::show()
{
    if (!process_.hub)
        return;
    if (window_) {
        window_->RestoreForm();
        window_->RefreshPage();
        return;
    }
    // Its loading shows it and runs the first status refresh.
    window_ = std::make_unique<frmSys>(process_.hub, trayAvailable_);
}

void ServerWindow::hide()
{
    if (window_)
        window_->hide();
}

void ServerWindow::setTrayIcon(bool present)
{
    if (window_)
        window_->setTrayIcon(present);
}

void ServerWindow::restore()
{
    if (window_)
        window_->RestoreForm();
}

void ServerWindow::unload()
{
    if (!window_)
        return;
    window_->unload();
    window_.release()->deleteLater(); // the stop may come from inside one of its own events
}

bool ServerWindow::saveImage(const QString& file)
{
    return window_ && window_->grab().save(file, "PNG");
}

QStringList ServerWindow::statusPanels() const
{
    if (!window_)
        return {};
    return {window_->computersPanel(), window_->shiftPanel()};
}

} // namespace ov
