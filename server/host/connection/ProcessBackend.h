/*
 * Declares the ConnectionBackend that works on a running ServerProcess. The public overrides serve
 * OVConnection, and the two private helpers support databaseMaintenance and openConnection. It
 * stores only a reference to the process, so the objects behind the calls can be set or replaced
 * there between one call and the next.
 */
#pragma once

#include "server/host/connection/ConnectionBackend.h"

namespace ov {

struct ServerProcess;

// OVConnection's view of the running server's process-wide objects.
class ProcessBackend : public ConnectionBackend {
public:
    // The process is not owned and must outlive this object.
    explicit ProcessBackend(ServerProcess& process) : process_(process) {}

    bool loading() const override;
    bool accessCodeMatches(const QString& code) const override;
    DispatchPtr hub() override;
    DispatchPtr database() override;
    DispatchPtr centralServer() override;
    // Only database files inside the program folder are opened.
    DispatchPtr openConnection(const QString& filePath) override;
    QString activeCharset(const QString& language) const override;
    DispatchPtr webEncodings() override;
    void reloadPriceLists() override;
    void reloadApplications() override;
    void reloadRates() override;
    void reloadSecurityProfile() override;
    void reloadAdvertisementProfiles() override;
    void reloadWorkstationGroups() override;
    void showServerWindow() override;
    QString message(const QString& key) const override;
    QString loadedLanguageMessage(const QString& key) const override;
    // No value when the station is not found; an empty list when it has no windows open.
    std::optional<std::vector<OpenWindow>> openWindows(const QString& wsName) const override;
    std::vector<PendingOrder> pendingOrders() const override;
    SynchCounters& counters() override;
    // Null while there is no database; otherwise owned by the process, not the caller.
    DatabaseMaintenance* databaseMaintenance() override;
    std::unique_ptr<PageStore> pageStore() override;
    // The folder the web host serves.
    static QString htmlRoot();

    static bool insideProgramFolder(const QString& filePath);

private:
    std::unique_ptr<DatabaseMaintenance> makeMaintenance();
    bool heldByMaintenance(const QString& filePath) const;

    ServerProcess& process_;
};

} // namespace ov
