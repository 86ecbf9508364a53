#include "server/host/ServerStartUp.h"

#include "common/automation/Conversions.h"
#include "common/rpc/ObjectServer.h"
#include "common/settings/ProgramFolder.h"
#include "common/settings/RegistryModule.h"
#include "server/host/OVConnection.h"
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
    endLoading();
    loadHostWindow();
    readLanguage();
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

void ServerStartUp::logActivation()
{
    process_.database->WriteLog(u"Server"_s, u"Server activated."_s);
}

} // namespace ov
