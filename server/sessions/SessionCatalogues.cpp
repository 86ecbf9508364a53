#include "server/sessions/SessionCatalogues.h"

#include "server/sessions/OVAdvertisementProfiles.h"
#include "server/sessions/OVLogonProfile.h"
#include "server/sessions/OVLogonProfiles.h"
#include "server/sessions/OVSecurityProfiles.h"

namespace ov {

SessionCatalogues::SessionCatalogues(std::shared_ptr<const OVAdvertisementProfiles> advertisements,
                                     std::shared_ptr<const OVSecurityProfiles> security,
                                     std::shared_ptr<const OVLogonProfiles> logon)
    : advertisements_(std::move(advertisements)), security_(std::move(security)), logon_(std::move(logon))
{
}

QString SessionCatalogues::advertisementProfileName(const QString& name) const
{
    return advertisements_ ? advertisements_->AdvertisementProfileName(name) : QString();
}

QString SessionCatalogues::advertisementProfileList(const QString& name) const
{
    return advertisements_ ? advertisements_->GetAdvertisementProfile(name) : QString();
}

QString SessionCatalogues::securityPoliciesXml(const QString& profileName) const
{
    return security_ ? security_->GetSecurityProfile(profileName) : QString();
}

std::optional<LogonProfileTexts> SessionCatalogues::logonProfile(const QString& key) const
{
    const auto profile = logon_ ? logon_->Item(Variant(key)) : nullptr;
    if (!profile)
        return std::nullopt;
    return LogonProfileTexts{profile->SecurityProfile, profile->DisallowedUrls, profile->xmlUrls,
                             profile->xmlDisallowedApplications, profile->xmlWindowsSettings,
                             profile->xmlCleanUpOptions};
}

} // namespace ov
