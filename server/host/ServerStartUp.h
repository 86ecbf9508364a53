#pragma once

#include <QString>

namespace ov {

struct ServerProcess;
class ConnectionBackend;

// The server's start-up, step by step in its order. A failing step is skipped
// and start-up goes on, except the two that end it: another running instance,
// and a database that cannot be opened.
class ServerStartUp {
public:
    enum class Outcome { Running, AlreadyRunning, DatabaseFailed };

    static constexpr const char* DefaultTcpPort = "9678";
    static constexpr const char* DefaultLangID = "English";
    static constexpr const char* DefaultLangVer = "0";

    ServerStartUp(ServerProcess& process, ConnectionBackend& backend);

    Outcome run();
    // What ended the start, for the message the program shows.
    const QString& failure() const { return failure_; }

private:
    bool claimSingleInstance();
    void beginLoading();
    void readTcpPort();
    bool openDatabase();
    void loadCounters();
    void closeLeftSessions();
    void loadTariffCatalogues();
    void endLoading();
    void loadHostWindow();
    void publishObjects();
    void readLanguage();
    void loadLanguageCatalogues();
    void logActivation();

    ServerProcess& process_;
    ConnectionBackend& backend_;
    QString failure_;
};

} // namespace ov
