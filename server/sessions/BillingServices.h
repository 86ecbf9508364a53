#pragma once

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
// The host fills it at start-up; tests fill it with a real store on a
// temporary file. Pointers are not owned.
struct BillingServices {
    BillStore* store = nullptr;
    SynchCounters* counters = nullptr;
    std::shared_ptr<const OVPriceLists> priceLists;
    std::shared_ptr<const OVLogonProfiles> logonProfiles;
    std::shared_ptr<CustomerSource> customers;
    SuiteBillingLink* suiteLink = nullptr;
};

} // namespace ov
