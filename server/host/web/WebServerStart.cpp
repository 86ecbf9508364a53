#include "server/host/web/WebServerStart.h"

#include "common/automation/Conversions.h"
#include "common/settings/ChangeLang.h"
#include "common/settings/ProgramFolder.h"
#include "common/settings/RegistryModule.h"
#include "common/settings/SettingsFile.h"
#include "server/host/connection/OVConnection.h"
#include "server/host/process/ServerProcess.h"
#include "server/host/web/MachineAddresses.h"
#include "server/host/web/ServerRequestFilter.h"
#include "server/host/web/WebHost.h"
#include "server/host/web/WebLimits.h"
#include "server/hub/OVWorkstations.h"

namespace ov {

namespace {

using namespace Qt::StringLiterals;

const QString NetConfig = u"NetConfig"_s;

} // namespace

WebServerStart::WebServerStart(ServerProcess& process, ConnectionBackend& backend)
    : process_(process), backend_(backend)
{
}

bool WebServerStart::run()
{
    process_.webHost = std::make_unique<WebHost>();
    configure();
    WebHost& host = *process_.webHost;
    if (const Expected<void> started = host.start(); !started) {
        failure_ = ChangeLang::GetText(FailureMessage, u"Can not start WEB server; WINSOCK reports"_s) + u"\r\n"_s
            + started.error().description;
        return false;
    }
    if (!recordSettings())
        return false;
    publishConnection();
    ServerRequestFilter::install(process_, host);
    return true;
}

void WebServerStart::configure()
{
    WebHost& host = *process_.webHost;
    const QString portText = RegistryModule::GetRegSetting(NetConfig, u"HTTPPort"_s, QString::fromLatin1(DefaultHttpPort));
    host.setPort(toLong(Variant(portText)).value_or(0));
    host.setRoot(ProgramFolder::file(QString::fromLatin1(RootFolderName)));
    host.setDefaultPage(QString::fromLatin1(WebHost::DefaultPage));
    host.setLimits(WebLimits::fromSettings());
}

// The port bound is the one stations' pages and the central server are told
// of at the next start as well: one the file cannot keep ends this start.
bool WebServerStart::recordSettings()
{
    WebHost& host = *process_.webHost;
    const QString port = QString::number(host.port());
    const Expected<void> stored = SettingsFile::ofProgramFolder().write(NetConfig, u"HTTPPort"_s, port);
    if (!stored) {
        failure_ = u"The web port "_s + port + u" cannot be stored: "_s + stored.error().description;
        return false;
    }
    // The host listens on every address; the one given out is a real one.
    const QString server = RegistryModule::GetRegSetting(NetConfig, u"Server"_s, MachineAddresses::advertised().toString());
    process_.hub->SetServerSettigns(server, port, host.root());
    return true;
}

void WebServerStart::publishConnection()
{
    process_.webHost->publishObject(QString::fromLatin1(ScriptObjectName), std::make_shared<OVConnection>(backend_));
}

} // namespace ov
