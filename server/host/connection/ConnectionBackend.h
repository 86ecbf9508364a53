#pragma once

#include "common/automation/Currency.h"
#include "common/automation/Dispatch.h"
#include "server/host/maintenance/DatabaseMaintenance.h"
#include "server/host/maintenance/PageStore.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ov {

class SynchCounters;

// One pending service order as OVConnection lists it.
struct PendingOrder {
    std::int32_t sBillID = 0;
    QString sWsName;
    QString sCustomer;
    QString ServiceId;
    QString sDescription;
    double sQuantity = 0;
    std::int16_t sType = 0;
    QString sUnit;
    Currency sRate;
    double sTax = 0;
    QString sDevice;
    QString ServiceKey;
    std::int16_t ShowInList = 0;
};

// One window that a workstation's client reported open.
struct OpenWindow {
    std::int32_t hwnd = 0;
    QString Description;
    QString Title;
};

// The process-wide objects that every OVConnection works on. A service that
// the running server does not have yet answers as "nothing done": no object,
// empty text, nothing changed.
class ConnectionBackend {
public:
    virtual ~ConnectionBackend() = default;

    virtual bool loading() const = 0;
    virtual bool accessCodeMatches(const QString& code) const = 0;
    virtual DispatchPtr hub() = 0;
    virtual DispatchPtr database() = 0;
    virtual DispatchPtr centralServer() { return nullptr; }
    virtual DispatchPtr webEncodings() { return nullptr; }
    // Opens a further connection on a database file; the object also when the open failed.
    virtual DispatchPtr openConnection(const QString& filePath) = 0;

    virtual void reloadPriceLists() {}
    virtual void reloadApplications() {}
    virtual void reloadRates() {}
    virtual void reloadSecurityProfile() {}
    virtual void reloadAdvertisementProfiles() {}
    virtual void reloadWorkstationGroups() {}
    virtual void showServerWindow() {}

    // The cached language message under language id and number run together.
    virtual QString message(const QString& key) const { return {}; }
    // The message "K" + number of the language last loaded for the pages.
    virtual QString loadedLanguageMessage(const QString& key) const { return {}; }
    virtual QString activeCharset(const QString& language) const { return {}; }

    // The hub's pending orders in the order they were first added.
    virtual std::vector<PendingOrder> pendingOrders() const { return {}; }
    // The open windows of the workstation; nullopt when the hub holds no such workstation.
    virtual std::optional<std::vector<OpenWindow>> openWindows(const QString& wsName) const = 0;

    virtual SynchCounters& counters() = 0;

    // The maintenance of the database file and the stored pages, both on the
    // server's database; null where there is none. The database's maintenance
    // is the process's one: a compaction under way is seen by every call.
    virtual DatabaseMaintenance* databaseMaintenance() { return nullptr; }
    virtual std::unique_ptr<PageStore> pageStore() { return nullptr; }
};

} // namespace ov
