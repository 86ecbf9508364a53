// Settings and profile delivery to the client.
#include "server/sessions/OVWorkstation.h"

#include "server/services/HubStore.h"
#include "server/sessions/ServerContext.h"
#include "server/sessions/WorkstationCatalogues.h"
#include "server/sessions/wsCommands.h"

namespace ov {

std::optional<LogonProfileTexts> OVWorkstation::logonProfile() const
{
    const auto customerGroup = RateGroup();
    if (!customerGroup)
        return std::nullopt;
    return context_.profiles->logonProfile(*customerGroup + WorkstationGroup);
}

void OVWorkstation::takeGroupSecurity(const QString& groupId)
{
    if (const auto group = context_.store->WorkstationGroup(groupId).value_or(std::nullopt)) {
        SecureWorkstation = group->wgSecure;
        SecurityPassword = group->wgSecurityPassword;
    }
}

void OVWorkstation::sendWorkstationSettings(bool withWindowsAccounts)
{
    const OptionValues& options = context_.options;
    QStringList values = {QString::number(SecureWorkstation), SecurityPassword,
                          QString::number(options.gUseSecurityProfiles),
                          QString::number(options.gMinimizeWorkstationOnLogon),
                          QString::number(options.gWorkstationWindowOnTop)};
    if (withWindowsAccounts)
        values << QString::number(options.gUseWindowsUserAccounts);
    sendFields(cmdWorkstationSettings, values);
}

void OVWorkstation::LoadWorkstationSettings()
{
    settingsRead_ = readStoredSettings();
    sendWorkstationSettings(false);
}

void OVWorkstation::readSettingsIfUnread()
{
    if (!settingsRead_)
        settingsRead_ = readStoredSettings();
}

bool OVWorkstation::readStoredSettings()
{
    AdvertisementProfile = context_.profiles->advertisementProfileName(QString());
    HubStore& store = *context_.store;
    const Expected<std::optional<WorkstationRow>> stored = store.Workstation(wsName);
    std::optional<WorkstationRow> row = stored.value_or(std::nullopt);
    // Only a workstation known to have no row is added; a failed read says
    // nothing of its row, and the settings below then take their defaults.
    // A new station is in the default group even when the store cannot add
    // its row now (its next hello adds it): otherwise it would have no group,
    // and every logon would be refused as not allowed on it.
    if (stored && !row) {
        WorkstationRow fresh;
        fresh.wsName = wsName;
        fresh.wsWinVersion = winVersion;
        if (const auto group = store.DefaultWorkstationGroup().value_or(std::nullopt))
            fresh.wsGroup = group->wgID;
        if (const Expected<void> added = store.addWorkstation(fresh); !added)
            context_.log(wsName, QStringLiteral("The workstation could not be stored: ") + added.error().toString());
        row = fresh;
    }
    std::optional<WorkstationGroupRow> group;
    if (row && row->wsGroup) {
        WorkstationGroup = *row->wsGroup;
        group = store.WorkstationGroup(WorkstationGroup).value_or(std::nullopt);
    }
    if (group) {
        SecureWorkstation = group->wgSecure;
        SecurityPassword = group->wgSecurityPassword;
        EnableMultiLanguage = group->wgEnableMultiLanguage;
    }
    if (row) {
        const QString& own = row->wsAdProfile;
        AdvertisementProfile = context_.profiles->advertisementProfileName(
            !own.isEmpty() ? own : (group ? group->wgAdProfile : QString()));
    }
    if (row && !row->wsDefaultLanguage.isEmpty())
        DefaultLanguage = row->wsDefaultLanguage;
    else if (group && !group->wgDefaultLanguage.isEmpty())
        DefaultLanguage = group->wgDefaultLanguage;
    else
        DefaultLanguage = context_.langID;
    return stored.has_value();
}

void OVWorkstation::SendSettings()
{
    takeGroupSecurity(WorkstationGroup);
    sendWorkstationSettings(true);
}

void OVWorkstation::SendSecurityProfile()
{
    const auto profile = logonProfile();
    const QString name = profile ? profile->securityProfile : QString();
    if (name == ActiveProfile)
        return;
    ActiveProfile = name;
    sendRaw(cmdPolicy, context_.profiles->securityPoliciesXml(name));
}

void OVWorkstation::SendAdvertisementProfile()
{
    sendRaw(cmdAdProfile, context_.profiles->advertisementProfileList(AdvertisementProfile));
}

void OVWorkstation::SendDisallowedUrls()
{
    const auto profile = logonProfile();
    sendRaw(cmdDisallowedUrls, profile ? profile->disallowedUrls : QString());
}

Variant OVWorkstation::RetrieveSecurityProfile()
{
    if (context_.options.gUseSecurityProfiles == 0)
        return {};
    const auto profile = logonProfile();
    const QString name = profile ? profile->securityProfile : QString();
    if (name == ActiveProfile)
        return {};
    ActiveProfile = name;
    return Variant(context_.profiles->securityPoliciesXml(name));
}

Variant OVWorkstation::RetrieveAllSecurityRestrictions()
{
    const auto profile = logonProfile();
    const QString name = profile ? profile->securityProfile : QString();
    return Variant(context_.profiles->securityPoliciesXml(name));
}

Variant OVWorkstation::RetrieveDisallowedUrls()
{
    const auto profile = logonProfile();
    return Variant(profile ? profile->xmlUrls : QString());
}

Variant OVWorkstation::RetrieveDisallowedApplications()
{
    const auto profile = logonProfile();
    return Variant(profile ? profile->xmlDisallowedApplications : QString());
}

Variant OVWorkstation::RetrieveWindowsSettings()
{
    if (context_.options.gUseWindowsUserAccounts == 0)
        return {};
    const auto profile = logonProfile();
    return Variant(profile ? profile->xmlWindowsSettings : QString());
}

Variant OVWorkstation::RetrieveCleanupSettings()
{
    if (SendCleanupOptions == 0)
        return Variant(QString());
    const auto profile = logonProfile();
    return Variant(profile ? profile->xmlCleanUpOptions : QString());
}

} // namespace ov
