#pragma once

#include "server/sessions/CatalogRow.h"

namespace ov {

// What the security profiles read from the store: every SecurityProfiles row,
// and the settings of one profile without those of group "HideDrives".
class SecurityProfileSource {
public:
    virtual ~SecurityProfileSource() = default;
    virtual CatalogRead SecurityProfiles() = 0;
    virtual CatalogRead SecurityProfileDetails(const QString& pSecurityProfile) = 0;
};

} // namespace ov
