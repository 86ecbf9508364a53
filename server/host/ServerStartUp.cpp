#include "server/host/ServerStartUp.h"

#include "common/automation/Conversions.h"
#include "common/rpc/ObjectServer.h"
#include "common/settings/ProgramFolder.h"
#include "common/settings/RegistryModule.h"
#include "server/datastore/EnumLanguages.h"
#include "server/datastore/OVLngMessages.h"
#include "server/datastore/OVWebEncodings.h"
#include "server/datastore/SystemCodePageSource.h"
#include "server/host/OVConnection.h"
#include "server/sessions/DatabaseCatalog.h"
#include "server/sessions/OVApplications.h"
#include "server/sessions/OVLogonProfiles.h"
#include "server/sessions/OVPriceLists.h"
#include "server/sessions/OVSecurityProfiles.h"
#include "server/host/ServerProcess.h"
#include "server/host/ServerTimers.h"
#include "server/host/SingleInstanceGuard.h"
#include "server/sync/OVdbCounterStore.h"
#include "server/sync/SynchCounters.h"

#include <QTextStream>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

// In place of a message box: the server runs headless, so its messages go to
// the standard error stream, where a service manager keeps them.
void showMessage(const QString& text)
{
    QTextStream(stderr) << "OV Server: " << text << Qt::endl;
}

} // namespace

ServerStartUp::ServerStartUp(ServerProcess& process, ConnectionBackend& backend)
    : process_(process), backend_(backend)
{
}

ServerStartUp::Outcome ServerStartUp::run()
{
    if (!claimSingleInstance())
        return Outcome::AlreadyRunning;
    beginLoading();
    readTcpPort();
    if (!openDatabase())
        return Outcome::DatabaseFailed;
    loadCounters();
    closeLeftSessions();
    loadTariffCatalogues();
    endLoading();
    loadHostWindow();
    readLanguage();
    loadLanguageCatalogues();
    logActivation();
    return Outcome::Running;
}

bool ServerStartUp::claimSingleInstance()
{
    process_.instanceGuard = std::make_unique<SingleInstanceGuard>(ProgramFolder::path());
    return process_.instanceGuard->acquire();
}

void ServerStartUp::beginLoading()
{
    process_.loading = true;
}

void ServerStartUp::readTcpPort()
{
    const QString text = RegistryModule::GetRegSetting(u"NetConfig"_s, u"Port"_s, QString::fromLatin1(DefaultTcpPort));
    process_.tcpPort = toInteger(Variant(text)).value_or(0);
}

bool ServerStartUp::openDatabase()
{
    StoreError error;
    process_.database = OVdb::openProgramDatabase(error);
    if (process_.database)
        return true;
    failure_ = u"Error "_s + QString::number(error.code) + u": "_s + error.description;
    return false;
}

void ServerStartUp::loadCounters()
{
    process_.counterStore = std::make_unique<OVdbCounterStore>(*process_.database);
    process_.counters = std::make_unique<SynchCounters>(*process_.counterStore, showMessage);
    process_.counters->LoadLocalSynchID();
}

void ServerStartUp::closeLeftSessions()
{
    process_.database->CloseAllOpenSessions();
}

void ServerStartUp::loadTariffCatalogues()
{
    process_.catalog = std::make_shared<DatabaseCatalog>(process_.database);
    process_.priceLists = std::make_shared<OVPriceLists>(process_.catalog, process_.clock);
    process_.priceLists->Populate();
    process_.securityProfiles = std::make_shared<OVSecurityProfiles>(process_.catalog);
    process_.securityProfiles->Populate();
    process_.logonProfiles = std::make_shared<OVLogonProfiles>(process_.catalog, process_.priceLists,
                                                               process_.securityProfiles, process_.clock);
    process_.logonProfiles->PopulateFromDatabase();
}

void ServerStartUp::endLoading()
{
    process_.loading = false;
}

void ServerStartUp::loadHostWindow()
{
    publishObjects();
}

void ServerStartUp::publishObjects()
{
    process_.accessCode = AccessCode::loadOrCreate();
    process_.objects = std::make_unique<rpc::ObjectServer>(ProgramFolder::file(QString::fromLatin1(ServerProcess::ObjectSocketName)));
    ConnectionBackend* backend = &backend_;
    process_.objects->registerClass(QString::fromLatin1(OVConnection::ProgID),
                                    [backend] { return std::make_shared<OVConnection>(*backend); });
    if (!process_.objects->listen())
        showMessage(u"The local object socket cannot be opened: "_s + process_.objects->errorString());
}

void ServerStartUp::readLanguage()
{
    process_.langID = RegistryModule::GetRegSetting(u"Language"_s, u"LangID"_s, QString::fromLatin1(DefaultLangID));
    process_.langVer = RegistryModule::GetRegSetting(u"Language"_s, u"LangVer"_s, QString::fromLatin1(DefaultLangVer));
}

void ServerStartUp::loadLanguageCatalogues()
{
    process_.applications = std::make_shared<OVApplications>(process_.catalog);
    process_.applications->PopulateFromDatabase();
    process_.lngMessages = std::make_shared<OVLngMessages>(process_.database);
    process_.lngMessages->PopulateFromDatabase();
    process_.webEncodings = std::make_shared<OVWebEncodings>();
    EnumLanguages::LoadWebEncodings(0, *process_.webEncodings, SystemCodePageSource());
}

void ServerStartUp::logActivation()
{
    process_.database->WriteLog(u"Server"_s, u"Server activated."_s);
}

} // namespace ov
