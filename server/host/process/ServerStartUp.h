#pragma once

#include <QString>

#include <cstdint>

namespace ov {

struct ServerProcess;
class ConnectionBackend;

// The server's start-up, step by step in its order. A failing step is skipped
// and start-up goes on, except those that end it: another running instance, a
// lock that cannot be taken, a settings file that is there and cannot be read
// whole or cannot store what the start writes (the access code, the web
// port), a workstation port setting that names no port, a database that cannot
// be opened or written, synchronisation counters that cannot be read, a
// workstation port that cannot be bound, and a web host that cannot start.
class ServerStartUp {
public:
    enum class Outcome { Running, AlreadyRunning, LockFailed, SettingsFailed, DatabaseFailed, WorkstationPortFailed,
                         WebHostFailed };

    static constexpr std::int16_t UseSecurityProfilesOn = -1;
    static constexpr std::int16_t AutomaticShiftNumber = 1;
    // The one value of HideOVServerWindow that starts the server without its window.
    static constexpr std::int16_t HideServerWindow = -1;

    ServerStartUp(ServerProcess& process, ConnectionBackend& backend);

    Outcome run();
    // What ended the start, for the message the program shows.
    const QString& failure() const { return failure_; }

private:
    // Running when this process is the folder's one server.
    Outcome claimSingleInstance();
    bool checkSettingsFile();
    bool storeAccessCode();
    void raiseOpenFileLimit();
    void beginLoading();
    bool readTcpPort();
    bool openDatabase();
    void logSettingsRights();
    // The event log and the options, which every later step may write to.
    void openHubStore();
    // The billing services, made before the hub in the order they need each
    // other: the bill store and counters, then the catalogues the bills price with.
    bool loadCounters();
    bool writeKeptWrites();
    void loadTariffCatalogues();
    void createHub();
    // The customer logon and the session bills.
    void startCustomerSessions();
    void settleLeftBills();
    void closeLeftSessions();
    void endLoading();
    void readOptions();
    Outcome loadHostWindow();
    bool openWorkstationPort();
    bool startWebServer();
    void startTimers();
    void publishObjects();
    void readUseSecurityProfiles();
    void readLanguage();
    void loadLanguageCatalogues();
    void logActivation();
    void connectVirtualWorkstations();
    void openAutomaticShift();
    void registerWithCentralServer();
    void refreshPrinters();
    void publishSysTray();
    void showServerWindow();

    ServerProcess& process_;
    ConnectionBackend& backend_;
    QString failure_;
};

} // namespace ov
