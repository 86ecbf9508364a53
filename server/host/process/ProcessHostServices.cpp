#include "server/host/process/ProcessHostServices.h"

#include "server/host/process/CentralRegistration.h"
#include "server/host/process/ServerProcess.h"
#include "server/hub/OVWorkstations.h"

#include <QTimer>

#include <cups/cups.h>

namespace ov {

void ProcessHostServices::closeHostWindow()
{
    // The call comes from inside a hub member (a console's or the tray's stop):
    // let it return before the hub goes down.
    if (stopServer_)
        QTimer::singleShot(0, stopServer_);
}

void ProcessHostServices::registerWithCentralServer()
{
    const OptionValues& options = process_.context.options;
    if (options.gMultiSiteEnabled == 0 || !process_.registration || !process_.hub)
        return;
    const ServerAddress here = process_.hub->ServerSettings();
    process_.registration->send(CentralRegistration::address(options.gCentralServerNameOrIPaddress,
                                                             options.gCentralServerHTTPport, options.gLocalSiteID,
                                                             here.serverNameOrIp, here.httpPort));
}

// The destinations the print system knows; none when it cannot be reached.
QStringList ProcessHostServices::printerNames() const
{
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QString::fromUtf8(dests[i].name);
    cupsFreeDests(count, dests);
    return names;
}

void ProcessHostServices::showServerWindow(bool visible)
{
    if (!window_)
        return;
    if (visible)
        window_->show();
    else
        window_->hide();
}

void ProcessHostServices::setTrayIcon(bool present)
{
    if (window_)
        window_->setTrayIcon(present);
}

void ProcessHostServices::closeServerWindow()
{
    if (window_)
        window_->unload();
}

} // namespace ov
