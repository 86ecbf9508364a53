#pragma once

#include "common/automation/MemberTable.h"

#include <QString>

#include <cstdint>

namespace ov {

class ConnectionBackend;

// The entry class through which the console and the page scripts reach the
// server's objects. It holds nothing of its own: every instance works on the
// process-wide objects, so any number of them behave as one.
class OVConnection : public Dispatchable<OVConnection> {
public:
    static constexpr const char* ProgID = "OVServer2004.OVConnection";
    static constexpr int OrderColumns = 12;
    static constexpr int OpenAppColumns = 3;

    explicit OVConnection(ConnectionBackend& backend) : backend_(backend) {}

    static const MemberTable<OVConnection>& members();

    // A connection of the caller's own, open; fails at once with the reason
    // when the file cannot be opened (14 for a path outside the program folder).
    DispatchResult GetConnection(const QString& filePath);
    DispatchPtr Workstations(const Variant& a);
    DispatchPtr CentralServer();
    DispatchPtr OVDatabase();
    DispatchPtr WebEncodings();
    DispatchPtr WebEncoding() { return nullptr; }

    void ReloadPriceLists();
    void ReloadApplications();
    void ReloadRates();
    void ReloadSecurityProfile();
    void ReloadAdvertisementProfiles();
    void ReloadWorkstationGroups();
    void ShowForm();

    QString GetMessage(const Variant& msgID) const;
    QString GetOVMessage(const Variant& msgID) const;
    Variant GetActiveCharset(const Variant& ovlanguage) const;

    Variant OrdersNumber(std::int32_t BillId) const;
    Variant RetrieveOrderedServices(Variant& rArray, std::int32_t BillId) const;
    Variant RetrieveOpenApps(Variant& rArray, const QString& wsName) const;
    Variant OpenAppsNumber(const QString& wsName) const;

    DispatchResult CompactRepairDatabase();
    DispatchResult BackupDatabase(const QString& BackupLocation);
    DispatchResult RestoreDatabase(const QString& RestoreDB);
    void ImportPages();
    void RestorePage(const QString& fileName, const QString& DirectoryName);
    void CheckFile(const QString& fileName, const QString& DirectoryName);

    std::int32_t GetCASID() const;
    void CustomerUpdate();

private:
    ConnectionBackend& backend_;
};

} // namespace ov
