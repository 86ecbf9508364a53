#pragma once

#include "common/automation/KeyedCollection.h"
#include "common/automation/MemberTable.h"
#include "server/sessions/OVCustomer.h"

namespace ov {

// The customers logged on at some workstation, keyed by SessionID.
class OVCustomers : public Dispatchable<OVCustomers> {
public:
    using CustomerPtr = std::shared_ptr<OVCustomer>;

    static const MemberTable<OVCustomers>& members();

    // Under Key, or the customer's SessionID when Key is empty; a key held
    // already keeps its customer.
    void Add(const CustomerPtr& customer, const QString& Key = {});
    CustomerPtr Item(const Variant& vntIndexKey) const;
    std::int32_t Count() const { return customers_.count(); }
    bool Remove(const Variant& vntIndexKey) { return customers_.remove(vntIndexKey); }
    std::vector<CustomerPtr> NewEnum() const { return customers_.snapshot(); }

private:
    KeyedCollection<CustomerPtr> customers_;
};

} // namespace ov
