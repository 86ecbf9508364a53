#pragma once

#include "server/datastore/StoreError.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace ov {

class CounterStore;

// The site's ascending counters of bills (BSID), customer account updates
// (CAUSID) and customers (CASID), held in memory for the life of the server and
// stored in table RecordsSynchronizationID with every use. BSID and CAUSID are
// stored as the last value handed out, CASID as the next one to hand out.
class SynchCounters {
public:
    static constexpr const char* BillsKey = "BSID";
    static constexpr const char* AccountUpdatesKey = "CAUSID";
    static constexpr const char* CustomersKey = "CASID";
    static constexpr const char* CentralCustomersKey = "CSCSID";

    // `report` receives the description of a failed store.
    SynchCounters(CounterStore& store, std::function<void(const QString&)> report);

    // 0 also when the read fails, as the pages and the customer pull's request take it.
    std::int32_t getSynchID(const QString& viRecordType);
    void SetSynchID(const QString& viRecordType, std::int32_t viRecordTypeValue);
    // The start's load: the three counters from their rows (a key without a
    // row as 0), the customers counter one on and stored at once. A failed read
    // changes no counter, stores nothing and comes back; the store that follows
    // is reported as SetSynchID reports it.
    Expected<void> load();
    // load() by name: a failed read is reported as a failed store is.
    void LoadLocalSynchID();
    void SetLocalSynchID();
    // Stamps the bill's lines with the current bills counter and the site id.
    void SetBillingDetailsSynchID(std::int32_t bID);

    // The writers' steps: advance the counter and store it. A store that fails
    // is reported as SetSynchID reports it, and comes back as the error so
    // that the change it belongs to keeps nothing.
    Expected<std::int32_t> nextBillSynchID();
    Expected<std::int32_t> nextAccountUpdateSynchID();
    // What OVConnection.CustomerUpdate does: the customers counter moves on.
    void CustomerUpdate();
    // The same as a step of a writer's change: the value the new row took is
    // stored one on, or the error comes back.
    Expected<std::int32_t> nextCustomerSynchID();

    std::int32_t gBSID() const { return bills_; }
    std::int32_t gCAUSID() const { return accountUpdates_; }
    std::int32_t gCASID() const { return customers_; }

    void setLocalSiteID(const QString& site) { localSiteID_ = site; }

private:
    // Adds one unless the counter is at its end, where it stays (and says so).
    bool advance(std::int32_t& counter, const char* key);
    Expected<std::int32_t> stored(const char* key);
    Expected<std::int32_t> advanceAndStore(std::int32_t& counter, const char* key);
    Expected<void> store(const QString& key, std::int32_t value);

    CounterStore& store_;
    std::function<void(const QString&)> report_;
    std::int32_t bills_ = 0;
    std::int32_t accountUpdates_ = 0;
    std::int32_t customers_ = 0;
    QString localSiteID_;
};

} // namespace ov
