#include "server/host/process/ServerStartUp.h"

#include "common/rpc/ObjectServer.h"
#include "common/settings/ProgramFolder.h"
#include "common/settings/RegistryModule.h"
#include "common/settings/SettingsFile.h"
#include "common/settings/SettingsFileMode.h"
#include "server/datastore/EnumLanguages.h"
#include "server/datastore/OVLngMessages.h"
#include "server/datastore/OVWebEncodings.h"
#include "server/datastore/SystemCodePageSource.h"
#include "server/host/connection/OVConnection.h"
#include "server/sessions/BillStore.h"
#include "server/sessions/ConnectionHold.h"
#include "server/sessions/CustomerLogon.h"
#include "server/sessions/OVCustomers.h"
#include "server/sessions/DatabaseCatalog.h"
#include "server/sessions/OVApplications.h"
#include "server/sessions/OVLogonProfiles.h"
#include "server/sessions/OVPriceLists.h"
#include "server/sessions/OVSecurityProfiles.h"
#include "server/host/process/CentralRegistration.h"
#include "server/host/connection/ConnectionBackend.h"
#include "server/host/maintenance/KeptWritesReplay.h"
#include "server/host/maintenance/LeftBills.h"
#include "server/host/timers/OVdbUsageStore.h"
#include "server/host/process/OpenFileLimit.h"
#include "server/host/process/ProcessHostServices.h"
#include "server/host/timers/ProcessTimerWork.h"
#include "server/host/process/ServerProcess.h"
#include "server/host/timers/ServerTimers.h"
#include "server/host/process/SingleInstanceGuard.h"
#include "server/host/timers/TestHooks.h"
#include "server/host/listener/PortNumber.h"
#include "server/host/listener/WorkstationListener.h"
#include "server/host/pages/workers/PageProcesses.h"
#include "server/host/process/ovSysTray.h"
#include "server/host/web/WebHost.h"
#include "server/host/web/WebServerStart.h"
#include "server/hub/AutomaticShift.h"
#include "server/hub/ClientConnections.h"
#include "server/hub/OVWorkstations.h"
#include "server/hub/OVdbHubStore.h"
#include "server/hub/PrintJobBilling.h"
#include "server/sessions/OVAdvertisementProfiles.h"
#include "server/sessions/SendGate.h"
#include "server/sessions/SessionCatalogues.h"
#include "server/sync/SiteExchange.h"
#include "server/sync/SynchCounters.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QThread>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

// The server runs headless, so its messages to an operator go to the standard
// error stream, where a service manager keeps them.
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
    if (const Outcome claimed = claimSingleInstance(); claimed != Outcome::Running)
        return claimed;
    if (!checkSettingsFile() || !storeAccessCode())
        return Outcome::SettingsFailed;
    raiseOpenFileLimit();
    beginLoading();
    if (!readTcpPort())
        return Outcome::WorkstationPortFailed;
    if (!openDatabase())
        return Outcome::DatabaseFailed;
    openHubStore();
    if (!loadCounters())
        return Outcome::DatabaseFailed;
    if (!writeKeptWrites())
        return Outcome::DatabaseFailed;
    loadTariffCatalogues();
    createHub();
    startCustomerSessions();
    settleLeftBills();
    closeLeftSessions();
    endLoading();
    readOptions();
    if (const Outcome loaded = loadHostWindow(); loaded != Outcome::Running)
        return loaded;
    readUseSecurityProfiles();
    readLanguage();
    loadLanguageCatalogues();
    logActivation();
    connectVirtualWorkstations();
    showServerWindow();
    openAutomaticShift();
    refreshPrinters();
    registerWithCentralServer();
    return Outcome::Running;
}

ServerStartUp::Outcome ServerStartUp::claimSingleInstance()
{
    process_.instanceGuard = std::make_unique<SingleInstanceGuard>(ProgramFolder::path());
    switch (process_.instanceGuard->acquire()) {
    case ProcessLockFile::Outcome::Taken:
        return Outcome::Running;
    case ProcessLockFile::Outcome::HeldElsewhere:
        if (process_.instanceGuard->lockFileLost())
            failure_ = u"The running server's lock file %1 was removed or replaced while it runs; "
                       u"this start has changed nothing."_s.arg(process_.instanceGuard->lockFilePath());
        return Outcome::AlreadyRunning;
    case ProcessLockFile::Outcome::Failed:
        break;
    }
    failure_ = process_.instanceGuard->failure();
    return Outcome::LockFailed;
}

// A settings file that is there and cannot be read whole would run the server
// on default ports without its access code, and no write may replace it.
bool ServerStartUp::checkSettingsFile()
{
    const Expected<void> readable = SettingsFile::ofProgramFolder().checkReadable();
    if (!readable)
        failure_ = readable.error().description;
    else
        // Before the access code goes in; the line waits for the event log.
        SettingsFileMode::tighten(SettingsFile::ofProgramFolder().path());
    return readable.has_value();
}

// Consoles and pages know the server by the stored code: one the file cannot
// keep would leave every one of them refused while the server ran.
bool ServerStartUp::storeAccessCode()
{
    Expected<AccessCode> code = AccessCode::loadOrCreate();
    if (!code) {
        failure_ = code.error().description;
        return false;
    }
    process_.accessCode = std::move(code.value());
    return true;
}

void ServerStartUp::raiseOpenFileLimit()
{
    // Every workstation and web client holds a descriptor: take all the system allows.
    if (!OpenFileLimit::raiseToHard())
        showMessage(u"The open-file limit stays at "_s + QString::number(OpenFileLimit::current()));
}

void ServerStartUp::beginLoading()
{
    process_.gate = std::make_unique<SendGate>(process_.clock);
    process_.context.clock = &process_.clock;
    process_.context.gate = process_.gate.get();
    process_.context.codePage = WireCodePage::configured();
    process_.loading = true;
}

// Stations are set up with this port: a value the server cannot listen on as
// it stands ends the start, before the store is touched, rather than run on
// a port nobody asked for.
bool ServerStartUp::readTcpPort()
{
    // Settings that hold no value leave the context's defaults.
    const QString text = RegistryModule::GetRegSetting(u"NetConfig"_s, u"Port"_s, QString::number(process_.context.tcpPort));
    const auto port = PortNumber::fixedPort(text);
    if (const auto* refused = std::get_if<PortNumber::Refused>(&port)) {
        failure_ = u"The workstation port of [NetConfig] Port cannot be used: "_s + refused->reason;
        return false;
    }
    process_.tcpPort = std::get<std::uint16_t>(port);
    process_.context.tcpPort = process_.tcpPort;
    return true;
}

bool ServerStartUp::openDatabase()
{
    const Expected<OVdbPtr> opened = OVdb::openProgramDatabase();
    if (opened) {
        process_.database = *opened;
        // Its writes run on the event loop: another program's lock is waited
        // for briefly, and what it keeps out is kept for later (KeptWrites).
        process_.database->cnn->setBusyTimeout(Connection::LoopBusyTimeoutMs);
        process_.storeHold = std::make_unique<ConnectionHold>(*process_.database->cnn);
        process_.context.storeHold = process_.storeHold.get();
        logSettingsRights();
        return true;
    }
    failure_ = u"Error "_s + QString::number(opened.error().code) + u": "_s + opened.error().description;
    return false;
}

// The event log is the loop's: a line from another thread is posted to it.
void ServerStartUp::logSettingsRights()
{
    const std::weak_ptr<OVdb> log = process_.database;
    SettingsFileMode::reportTo([log](const QString& line) {
        QCoreApplication* loop = QCoreApplication::instance();
        auto write = [log, line] {
            if (const OVdbPtr database = log.lock())
                database->WriteLog(u"Server"_s, line);
        };
        if (!loop || QThread::currentThread() == loop->thread())
            write();
        else
            QMetaObject::invokeMethod(loop, write, Qt::QueuedConnection);
    });
}

void ServerStartUp::openHubStore()
{
    ServerContext& context = process_.context;
    process_.hubStore = std::make_unique<OVdbHubStore>(process_.database, context);
    context.store = process_.hubStore.get();
    context.host = process_.hostServices.get();
}

// Counters that cannot be read end the start, as a database without its
// tables does: begun from zero they would repeat numbers already handed out.
bool ServerStartUp::loadCounters()
{
    process_.billStore = std::make_unique<BillStore>(process_.database);
    process_.counters = std::make_unique<SynchCounters>(*process_.billStore, showMessage);
    const Expected<void> loaded = process_.counters->load();
    if (!loaded) {
        failure_ = u"The synchronisation counters cannot be read: "_s + loaded.error().description;
        return false;
    }
    if (const Expected<void> bills = process_.billStore->rememberHandedOutBills(); !bills) {
        failure_ = u"The bill numbers handed out cannot be read: "_s + bills.error().description;
        return false;
    }
    process_.billing = std::make_unique<BillingServices>(*process_.billStore, *process_.counters);
    // A bill stored after its station was told (it waited for the store) is
    // new to the desk's list of open bills.
    const ConsoleReports& consoles = process_.context.consoles;
    process_.billing->keptBills.onStoredLater([&consoles] { consoles.UpdateOpenBills(); });
    process_.context.writeRound = process_.billStore.get();
    return true;
}

// What a stopped or killed run kept for a store that took no writes goes in
// first, before any bill is settled, or the start ends.
bool ServerStartUp::writeKeptWrites()
{
    const QString journal = KeptJournal::pathFor(process_.database->cnn->connectionString());
    KeptWritesReplay replay(process_.context, process_.billing->keptBills, *process_.database->cnn);
    if (const std::optional<QString> failure = replay.run(journal)) {
        failure_ = *failure;
        return false;
    }
    return true;
}

// The billing services are complete by now: the hub makes its bill objects from them.
void ServerStartUp::createHub()
{
    ServerContext& context = process_.context;
    process_.hub = std::make_shared<OVWorkstations>(context, *process_.billing);
    process_.connections = std::make_unique<ClientConnections>(context, process_.hub);
    context.links = process_.connections.get();
}

void ServerStartUp::settleLeftBills()
{
    if (const auto failure = LeftBills::settle(*process_.hub))
        showMessage(*failure);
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
    process_.billing->priceLists = process_.priceLists;
    process_.billing->logonProfiles = process_.logonProfiles;
    process_.billing->customers = process_.catalog;
}

void ServerStartUp::startCustomerSessions()
{
    process_.logon = std::make_shared<CustomerLogon>(process_.context, *process_.billing, process_.hub->orders());
    process_.context.sessions = process_.logon.get();
    process_.hub->loggedCustomers = process_.logon->loggedCustomers();
}

void ServerStartUp::endLoading()
{
    process_.loading = false;
}

void ServerStartUp::readOptions()
{
    process_.hub->loadOptionsAtStart();
}

ServerStartUp::Outcome ServerStartUp::loadHostWindow()
{
    if (!openWorkstationPort())
        return Outcome::WorkstationPortFailed;
    if (!startWebServer())
        return Outcome::WebHostFailed;
    startTimers();
    publishObjects();
    return Outcome::Running;
}

// A server without its listener would say it runs while no station can reach
// it (another program holding the port gets them all): the start ends instead.
bool ServerStartUp::openWorkstationPort()
{
    process_.listener = std::make_unique<WorkstationListener>(process_.clock, *process_.connections);
    process_.listener->setSliceRound(process_.hubStore.get());
    const quint16 port = process_.tcpPort;
    if (process_.listener->listen(QHostAddress::Any, port))
        return true;
    failure_ = u"The workstation port %1 cannot be opened: %2"_s.arg(port).arg(process_.listener->errorString());
    return false;
}

bool ServerStartUp::startWebServer()
{
    WebServerStart start(process_, backend_);
    if (!start.run()) {
        failure_ = start.failure();
        return false;
    }
    WebHost& webHost = *process_.webHost;
    // The page engine and the synchronisation pulls attach to the host here.
    process_.pageEngine = std::make_unique<PageProcesses>(webHost, QCoreApplication::applicationFilePath(),
                                                          PageFailureLog::following(process_.clock));
    webHost.setPageRunner(process_.pageEngine.get());
    webHost.setSynchronizationPulls(&process_.hub->exchange()->dataExport());
    return true;
}

namespace {

// A console's or a page's call came when its client sent it (the stamp of
// the machine's monotonic clock it carries; without one, now). After a pause
// it is handled once the seconds before that time are ticked, but never past
// what the stations sent earlier and still waits, which is then handled at its
// own time. A time before the seconds already ticked makes up none of them.
void catchUpBeforeCall(ServerTimers& timers, const WorkstationListener& listener, std::optional<qint64> ageMs)
{
    constexpr qint64 PausedSeconds = 2;
    if (timers.secondsOwed() < PausedSeconds)
        return timers.catchUp();
    qint64 at = listener.arrivedMs(ageMs);
    if (const std::optional<qint64> earliest = listener.earliestWaitingMs())
        at = std::min(at, *earliest);
    timers.catchUpTo(at);
}

} // namespace

void ServerStartUp::startTimers()
{
    process_.usageStore = std::make_unique<OVdbUsageStore>(*process_.database);
    process_.timerWork = std::make_unique<ProcessTimerWork>(process_);
    process_.timers = std::make_unique<ServerTimers>(process_.clock, *process_.timerWork);
    // A station's message is handled once the seconds before the time it came
    // are ticked, a page's call into the server's objects as a console's is.
    ServerTimers* timers = process_.timers.get();
    WorkstationListener* listener = process_.listener.get();
    process_.listener->setBeforeEvents([timers](qint64 arrivedMs) { timers->catchUpTo(arrivedMs); });
    process_.context.secondsOwed.setSource([timers] { return timers->secondsOwed(); });
    if (process_.pageEngine)
        process_.pageEngine->setBeforeCalls(
            [timers, listener](std::optional<qint64> ageMs) { catchUpBeforeCall(*timers, *listener, ageMs); });
    // Under the test hooks the tests move the time; the timers' own schedule stays off.
    if (!process_.steppedClock)
        process_.timers->start(process_.context.options.gMultiSiteEnabled != 0);
}

void ServerStartUp::publishObjects()
{
    process_.objects = std::make_unique<rpc::ObjectServer>(ProgramFolder::file(QString::fromLatin1(ServerProcess::ObjectSocketName)));
    ConnectionBackend* backend = &backend_;
    process_.objects->setAccessCheck([backend](const QString& code) { return backend->accessCodeMatches(code); });
    // A console's call, too.
    ServerTimers* timers = process_.timers.get();
    WorkstationListener* listener = process_.listener.get();
    process_.objects->setBeforeCalls(
        [timers, listener](std::optional<qint64> ageMs) { catchUpBeforeCall(*timers, *listener, ageMs); });
    process_.objects->registerClass(QString::fromLatin1(OVConnection::ProgID),
                                    [backend] { return std::make_shared<OVConnection>(*backend); });
    publishSysTray();
    if (process_.steppedClock) {
        process_.testHooks = std::make_unique<TestHooks>(*process_.steppedClock, *process_.timers,
                                                         process_.context.options.gMultiSiteEnabled != 0);
        process_.testHooks->setServerWindow(process_.hostServices->serverWindow());
        process_.testHooks->setWebHost(process_.webHost.get());
        TestHooks* hooks = process_.testHooks.get();
        process_.listener->setArrivalTime([hooks](std::optional<qint64> ageMs) { return hooks->arrivalMs(ageMs); });
        process_.objects->registerClass(QString::fromLatin1(TestHooks::ProgID),
                                        [hooks] { return std::shared_ptr<TestHooks>(hooks, [](TestHooks*) {}); });
    }
    if (!process_.objects->listen())
        showMessage(u"The local object socket cannot be opened: "_s + process_.objects->errorString());
}

void ServerStartUp::readUseSecurityProfiles()
{
    OVWorkstations& hub = *process_.hub;
    const QString key = u"UseSecurityProfiles"_s;
    const std::optional<QString> stored = hub.readOption(key);
    if (!stored) {
        hub.SetOption(key, QString::number(UseSecurityProfilesOn));
        process_.context.options.gUseSecurityProfiles = UseSecurityProfilesOn;
        return;
    }
    OptionValues::convert(*stored, process_.context.options.gUseSecurityProfiles);
}

void ServerStartUp::readLanguage()
{
    ServerContext& context = process_.context;
    context.langID = RegistryModule::GetRegSetting(u"Language"_s, u"LangID"_s, context.langID);
    context.langVer = RegistryModule::GetRegSetting(u"Language"_s, u"LangVer"_s, context.langVer);
}

void ServerStartUp::loadLanguageCatalogues()
{
    process_.applications = std::make_shared<OVApplications>(process_.catalog);
    process_.applications->PopulateFromDatabase();
    process_.context.applications = process_.applications.get();
    process_.advertisementProfiles = std::make_shared<OVAdvertisementProfiles>(process_.catalog, process_.hub);
    process_.advertisementProfiles->Populate();
    process_.profiles = std::make_unique<SessionCatalogues>(process_.advertisementProfiles, process_.securityProfiles,
                                                            process_.logonProfiles);
    process_.context.profiles = process_.profiles.get();
    process_.lngMessages = std::make_shared<OVLngMessages>(process_.database);
    process_.lngMessages->PopulateFromDatabase();
    process_.context.languageMessages = process_.lngMessages.get();
    process_.webEncodings = std::make_shared<OVWebEncodings>();
    EnumLanguages::LoadWebEncodings(0, *process_.webEncodings, SystemCodePageSource());
}

void ServerStartUp::logActivation()
{
    process_.database->WriteLog(u"Server"_s, u"Server activated."_s);
}

void ServerStartUp::connectVirtualWorkstations()
{
    process_.hub->VirtualWsIndex = OVWorkstations::FirstVirtualIndex;
    process_.hub->ConnectVirtualWorkstations();
}

void ServerStartUp::openAutomaticShift()
{
    const OptionValues& options = process_.context.options;
    if (options.gAutomaticShift == 0)
        return;
    process_.automaticShift = std::make_unique<AutomaticShift>(process_.context, *process_.hub, AutomaticShiftNumber,
                                                               options.gAutomaticShiftEmployee);
    process_.automaticShift->open();
}

void ServerStartUp::refreshPrinters()
{
    process_.hub->printJobs()->RefreshPrinters();
}

void ServerStartUp::registerWithCentralServer()
{
    process_.registration = std::make_unique<CentralRegistration>();
    process_.context.host->registerWithCentralServer();
}

// --- The server window and its tray link ---

// The tray link stops the server: only a client of the server's own user may make one.
void ServerStartUp::publishSysTray()
{
    std::weak_ptr<OVWorkstations> hub = process_.hub;
    process_.objects->registerClass(QString::fromLatin1(ovSysTray::ProgID),
                                    [hub] { return std::make_shared<ovSysTray>(hub); },
                                    rpc::ClassRegistry::Creators::OwnUser);
}

void ServerStartUp::showServerWindow()
{
    if (process_.context.options.gHideOVServerWindow != HideServerWindow)
        process_.context.host->showServerWindow(true);
}

} // namespace ov
