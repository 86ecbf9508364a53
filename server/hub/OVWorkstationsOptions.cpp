// Options, server settings, language version, the tray link and the server stop.
#include "server/hub/OVWorkstations.h"

#include "common/automation/Conversions.h"
#include "common/settings/RegistryModule.h"
#include "server/datastore/OVLngMessages.h"
#include "server/services/HostServices.h"
#include "server/services/HubStore.h"
#include "server/sessions/BillingServices.h"
#include "server/sessions/OVWorkstation.h"
#include "server/sessions/ServerContext.h"
#include "server/sync/SynchCounters.h"

#include <limits>

namespace ov {

namespace {

const char* const LanguageSection = "Language";

// Reads the options into the process-wide values. The synchronisation
// counters stamp bill lines with the site id read here. A site that shares
// its customers but has no interval never pulls them: the log says so, since
// nothing else would show it.
void takeOptions(const OVWorkstations& hub, ServerContext& context)
{
    OptionValues& options = context.options;
    options.readAll([&hub](const QString& key) { return hub.getOption(key); });
    if (options.gMultiSiteEnabled != 0 && options.gSynchInterval <= 0)
        context.log(QStringLiteral("Server"), QStringLiteral("Customer pulls from the central server are off: "
                                                             "the synchronisation interval is %1 min")
                                                  .arg(options.gSynchInterval));
    if (BillingServices* billing = hub.billing())
        billing->counters.setLocalSiteID(options.gLocalSiteID);
}

// The workstation port as the number it is: a 16-bit Integer as callers have
// always read it, a Long for a port above that range (40000 is a valid port).
Variant portValue(std::uint16_t port)
{
    if (port <= std::numeric_limits<std::int16_t>::max())
        return Variant(static_cast<std::int16_t>(port));
    return Variant(static_cast<std::int32_t>(port));
}

} // namespace

std::int32_t OVWorkstations::hwnd() const
{
    return context_.host->hostWindowHandle();
}

std::optional<QString> OVWorkstations::readOption(const QString& OptionName) const
{
    return context_.store->getOption(OptionName).value_or(std::nullopt);
}

// The caller gets no answer, so a value not stored is told in the event log.
void OVWorkstations::SetOption(const QString& OptionName, const QString& OptionValue)
{
    const Expected<void> stored = context_.store->setOption(OptionName, OptionValue);
    if (!stored)
        context_.report(QStringLiteral("N/A"), QStringLiteral("The option %1 could not be stored: %2")
                                                   .arg(OptionName, stored.error().toString()));
}

void OVWorkstations::loadOptionsAtStart()
{
    takeOptions(*this, context_);
}

void OVWorkstations::ReloadOptions()
{
    takeOptions(*this, context_);
    const bool hidden = context_.options.gHideOVServerWindow != 0;
    context_.host->showServerWindow(!hidden);
    context_.host->setTrayIcon(!hidden);
    for (const WorkstationPtr& ws : snapshot())
        if (ws->wsState() != ovBilling)
            ws->logoffUser();
    context_.host->registerWithCentralServer();
}

void OVWorkstations::ServerDown()
{
    context_.log(QStringLiteral("OVServer"), QStringLiteral("OV Server service terminated!"));
    for (const WorkstationPtr& ws : snapshot())
        ws->Disconnect();
    context_.consoles.callbacks().fanOut(QStringLiteral("ServerDown"), Arguments{});
    context_.shift.setOpen(false);
    // Refused, the session stays open in its table until the next start closes it.
    (void)context_.store->CloseServerSession();
}

void OVWorkstations::SetLanguageVer(const QString& LangId)
{
    bool numeric = false;
    const long long version = context_.langVer.toLongLong(&numeric);
    if (numeric)
        context_.langVer = QString::number(version + 1);
    context_.langID = LangId;
    context_.languageMessages->PopulateFromDatabase();
    const QString section = QString::fromLatin1(LanguageSection);
    RegistryModule::SaveRegSetting(section, QStringLiteral("LangID"), LangId);
    RegistryModule::SaveRegSetting(section, QStringLiteral("LangVer"), context_.langVer);
}

void OVWorkstations::SetServerSettigns(const QString& ServerName_IP, const QString& HttpPort, const QString& DefDir)
{
    serverNameOrAddress_ = ServerName_IP;
    httpPort_ = HttpPort;
    webRoot_ = DefDir;
}

void OVWorkstations::ServerSettings(Variant& ServerName_IP, Variant& HttpPort, Variant& TcpPort, Variant& DefDir) const
{
    ServerName_IP = Variant(serverNameOrAddress_);
    HttpPort = Variant(httpPort_);
    TcpPort = portValue(context_.tcpPort);
    DefDir = Variant(webRoot_);
}

ServerAddress OVWorkstations::ServerSettings() const
{
    return ServerAddress{serverNameOrAddress_, httpPort_};
}

void OVWorkstations::CloseServer()
{
    context_.consoles.DisconnectSysTray();
    context_.host->closeServerWindow();
    context_.host->closeHostWindow();
}

} // namespace ov
