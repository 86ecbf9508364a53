#pragma once

#include "server/sessions/KeptBillWrites.h"

#include <cstdint>
#include <memory>

namespace ov {

class BillStore;
class CustomerSource;
class OVLogonProfiles;
class OVPriceLists;
class SynchCounters;

// The suite billing link as the bills use it: a new suite record is handed to
// the broker when one is connected.
class SuiteBillingLink {
public:
    virtual ~SuiteBillingLink() = default;
    virtual void NewQLTBill(std::int32_t ID) = 0;
};

// What the session bills, their settlement and the account totals work with.
// It exists only once the bill store and the counters do, so whoever holds it
// can write bills without asking whether there is a store. The host makes it
// at start-up, before the hub, which takes it at construction; tests make it
// with a real store on a temporary file. Nothing here is owned.
struct BillingServices {
    BillingServices(BillStore& billStore, SynchCounters& synchCounters) : store(billStore), counters(synchCounters) {}
    BillingServices(const BillingServices&) = delete;
    BillingServices& operator=(const BillingServices&) = delete;

    BillStore& store;
    SynchCounters& counters;
    std::shared_ptr<const OVPriceLists> priceLists;
    std::shared_ptr<const OVLogonProfiles> logonProfiles;
    std::shared_ptr<CustomerSource> customers;
    SuiteBillingLink* suiteLink = nullptr;
    // The bills' writes of money as the kept writes carry them.
    KeptBillWrites keptBills{*this};
};

} // namespace ov
