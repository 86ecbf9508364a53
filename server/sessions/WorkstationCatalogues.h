#pragma once

#include <QString>

#include <optional>

namespace ov {

// The logon profile of a customer group on a workstation group: what the
// workstation hands its client to police a session.
struct LogonProfileTexts {
    QString securityProfile;
    QString disallowedUrls;
    QString xmlUrls;
    QString xmlDisallowedApplications;
    QString xmlWindowsSettings;
    QString xmlCleanUpOptions;
};

// The process-wide profile catalogues as a workstation uses them (see
// SessionCatalogues for the server's own).
class ProfileCatalogues {
public:
    virtual ~ProfileCatalogues() = default;
    // The name itself when such an advertisement profile exists, else the default one's.
    virtual QString advertisementProfileName(const QString& name) const = 0;
    // The list text of message 32; empty when it cannot be had.
    virtual QString advertisementProfileList(const QString& name) const = 0;
    virtual QString securityPoliciesXml(const QString& profileName) const = 0;
    // Keyed by customer group id immediately followed by workstation group id.
    virtual std::optional<LogonProfileTexts> logonProfile(const QString& key) const = 0;
};

} // namespace ov
