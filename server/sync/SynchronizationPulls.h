#pragma once

#include <QString>

namespace pugi {
class xml_document;
}

namespace ov {

// The central server's three pulls. Each takes the request body as a parsed
// document (a body that is not XML arrives as an empty document) and returns
// the XML text of the answer.
class SynchronizationPulls {
public:
    virtual ~SynchronizationPulls() = default;
    virtual QString ProcessBillingRequest(const pugi::xml_document& body) = 0;
    virtual QString ProcessCustomersAccountsRequest(const pugi::xml_document& body) = 0;
    virtual QString ProcessCustomerBalanceChanges(const pugi::xml_document& body) = 0;
};

} // namespace ov
