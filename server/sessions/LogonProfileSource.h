#pragma once

#include "server/sessions/CatalogRow.h"

namespace ov {

// What the logon profiles read from the store, each in store order: the
// customer groups, the workstation groups configured for one customer group,
// and the happy hours, disallowed applications and disallowed URLs of a pair.
class LogonProfileSource {
public:
    virtual ~LogonProfileSource() = default;
    virtual CatalogRead CustomerGroups() = 0;
    virtual CatalogRead CustomerGroupWorkstationGroups(const QString& pCustomerGroup) = 0;
    virtual CatalogRead cgwgHappyHours(const QString& pCustomerGroup, const QString& pWorkstationGroup) = 0;
    virtual CatalogRead cgwgDisallowedApplications(const QString& CustomerGroup, const QString& WorkstationGroup) = 0;
    virtual CatalogRead cgwgDisallowedUrls(const QString& CustomerGroup, const QString& WorkstationGroup) = 0;
};

} // namespace ov
