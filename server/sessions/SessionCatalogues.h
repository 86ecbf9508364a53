#pragma once

#include "server/sessions/WorkstationCatalogues.h"

#include <memory>

namespace ov {

class OVAdvertisementProfiles;
class OVLogonProfiles;
class OVSecurityProfiles;

// The server's profile collections as the workstations read them.
class SessionCatalogues : public ProfileCatalogues {
public:
    SessionCatalogues(std::shared_ptr<const OVAdvertisementProfiles> advertisements,
                      std::shared_ptr<const OVSecurityProfiles> security,
                      std::shared_ptr<const OVLogonProfiles> logon);

    QString advertisementProfileName(const QString& name) const override;
    QString advertisementProfileList(const QString& name) const override;
    QString securityPoliciesXml(const QString& profileName) const override;
    std::optional<LogonProfileTexts> logonProfile(const QString& key) const override;

private:
    std::shared_ptr<const OVAdvertisementProfiles> advertisements_;
    std::shared_ptr<const OVSecurityProfiles> security_;
    std::shared_ptr<const OVLogonProfiles> logon_;
};

} // namespace ov
