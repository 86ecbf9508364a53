/*
 * Ties the request filter to the running server: the process's database, clock, hub and options
 * feed the credential check, the held callbacks and the central server's address, and the filter
 * works on these by reference. install() builds the whole set and gives the host a handler that
 * owns it.
 */
#include "server/host/web/ServerRequestFilter.h"

#include "common/automation/Conversions.h"
#include "common/settings/RegistryModule.h"
#include "server/host/process/ServerProcess.h"
#include "server/host/web/MachineAddresses.h"
#include "server/host/web/WebHost.h"
#include "server/hub/OVWorkstations.h"

namespace ov {

using namespace Qt::StringLiterals;

// Members are built in the header's order, with filter_ last because its Parts refer to those
// before it. The options are captured by reference and read at each call, so the process must
// outlive this object.
ServerRequestFilter::ServerRequestFilter(ServerProcess& process, WebHost& host)
    : users_(process.database),
      credentials_(users_, process.clock,
                   [database = process.database](const QString& line) { database->WriteLog(u"Server"_s, line); }),
      callbacks_([hub = process.hub](const QString& name) { return hub->Item(name); }, callbackTimeout()),
      centralServer_([&options = process.context.options] { return options.gCentralServerNameOrIPaddress; }),
      filter_(RequestFilter::Parts{host, callbacks_, credentials_, centralServer_, &MachineAddresses::ofInterfaces})
{
    centralServer_.start();
}

void ServerRequestFilter::install(ServerProcess& process, WebHost& host)
{
    auto filter = std::make_shared<ServerRequestFilter>(process, host);
    // The captured shared pointer keeps the filter alive for as long as the host keeps this
    // handler.
    host.setRequestFilter([filter](const WebRequestPtr& request, const WebResponsePtr& response) {
        filter->filter(request, response);
    });
}

std::chrono::milliseconds ServerRequestFilter::callbackTimeout()
{
    const QString text = RegistryModule::GetRegSetting(QString::fromLatin1(SettingsSection),
                                                       QString::fromLatin1(TimeoutKey),
                                                       QString::number(CallbackHolds::DefaultTimeoutSeconds));
    // Text without a usable number counts as 0, and 0 or less gives the default; "45" gives 45
    // seconds.
    const std::int32_t seconds = toLong(Variant(text)).value_or(0);
    return std::chrono::seconds(seconds > 0 ? seconds : CallbackHolds::DefaultTimeoutSeconds);
}

} // namespace ov
