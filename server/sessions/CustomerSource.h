#pragma once

#include "common/automation/AutomationDate.h"
#include "server/sessions/CatalogRow.h"

namespace ov {

// What the customer account check reads and writes in the store.
class CustomerSource {
public:
    virtual ~CustomerSource() = default;
    // The Customers row whose cID is the id (matched without regard to case).
    virtual CatalogRead customer(const QString& pID) = 0;
    // One row with LastLogonTime: the end of the customer's latest finished session, or Null.
    virtual CatalogRead LastCustomerLogon(const QString& cID) = 0;
    virtual CatalogRead CustomerGroup(const QString& cgId) = 0;
    virtual void ActivateAccount(const QString& pID, AutomationDate pActivationDate) = 0;
    virtual void ActivateLoyaltyProgram(const QString& pID, AutomationDate pActivationDate) = 0;
};

class OVCustomers;

// The hub's list of customers who are logged on; null when it cannot be had.
class LoggedCustomersSource {
public:
    virtual ~LoggedCustomersSource() = default;
    virtual std::shared_ptr<OVCustomers> loggedCustomers() const = 0;
};

} // namespace ov
