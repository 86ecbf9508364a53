/*
 * Loads the security profiles with their policy documents and hands out a document by profile
 * name. Populate makes one read for the list of profiles and a further one for each profile's
 * settings. Later lookups are answered from the catalog without going back to the store.
 */
#include "server/sessions/OVSecurityProfiles.h"

#include "server/sessions/CollectionMembers.h"

namespace ov {

void OVSecurityProfiles::Populate()
{
    catalog_.clear();
    const CatalogRead rows = source_ ? source_->SecurityProfiles() : std::nullopt;
    if (!rows)
        return;
    for (const CatalogRow& row : *rows) {
        auto profile = std::make_shared<OVSecurityProfile>(source_);
        row.readInto(QStringLiteral("spID"), profile->Name);
        row.readInto(QStringLiteral("spDefault"), profile->Default);
        // Needs the Name read above, because the settings are fetched by it.
        profile->FromDatabase();
        catalog_.add(profile, profile->Default);
    }
}

QString OVSecurityProfiles::GetSecurityProfile(const QString& ProfileName) const
{
    // The name is first resolved to a stored or default one; if no profile is held under that, the
    // text is empty.
    const ProfilePtr profile = Item(Variant(SecurityProfileName(ProfileName)));
    return profile ? profile->PolicyCommand : QString();
}

const MemberTable<OVSecurityProfiles>& OVSecurityProfiles::members()
{
    static const MemberTable<OVSecurityProfiles> table = [] {
        using T = OVSecurityProfiles;
        MemberTable<T> t(QStringLiteral("OVSecurityProfiles"));
        t.get(QStringLiteral("DefSecurityProfile"), [](T& self) { return self.DefSecurityProfile(); });
        // Assigns through the returned reference, replacing the catalog's default pointer without
        // changing the Default flag of either profile.
        t.set(QStringLiteral("DefSecurityProfile"), [](T& self, const T::ProfilePtr& profile) { self.DefSecurityProfile() = profile; });
        t.method(QStringLiteral("DefSecurityProfileName"), &T::DefSecurityProfileName);
        t.method(QStringLiteral("SecurityProfileName"), &T::SecurityProfileName);
        addCollectionMembers(t, UnknownKeyOnRemove::Reported);
        t.method(QStringLiteral("Populate"), &T::Populate);
        t.method(QStringLiteral("GetSecurityProfile"), &T::GetSecurityProfile);
        return t;
    }();
    return table;
}

} // namespace ov
