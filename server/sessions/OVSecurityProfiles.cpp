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
        profile->FromDatabase();
        catalog_.add(profile, profile->Default);
    }
}

QString OVSecurityProfiles::GetSecurityProfile(const QString& ProfileName) const
{
    const ProfilePtr profile = Item(Variant(SecurityProfileName(ProfileName)));
    return profile ? profile->PolicyCommand : QString();
}

const MemberTable<OVSecurityProfiles>& OVSecurityProfiles::members()
{
    static const MemberTable<OVSecurityProfiles> table = [] {
        using T = OVSecurityProfiles;
        MemberTable<T> t(QStringLiteral("OVSecurityProfiles"));
        t.get(QStringLiteral("DefSecurityProfile"), [](T& self, Arguments&) { return objectResult(self.DefSecurityProfile()); });
        t.set(QStringLiteral("DefSecurityProfile"), [](T& self, Arguments& args) {
            return assignObject(args, self.DefSecurityProfile(), QStringLiteral("DefSecurityProfile"));
        });
        t.method(QStringLiteral("DefSecurityProfileName"), [](T& self, Arguments&) {
            return DispatchResult(Variant(self.DefSecurityProfileName()));
        });
        t.method(QStringLiteral("SecurityProfileName"), textFunction<T>(QStringLiteral("SecurityProfileName"),
            [](T& self, const QString& name) { return Variant(self.SecurityProfileName(name)); }));
        addCollectionMembers(t, UnknownKeyOnRemove::Reported);
        action(t, QStringLiteral("Populate"), &T::Populate);
        t.method(QStringLiteral("GetSecurityProfile"), textFunction<T>(QStringLiteral("GetSecurityProfile"),
            [](T& self, const QString& name) { return Variant(self.GetSecurityProfile(name)); }));
        return t;
    }();
    return table;
}

} // namespace ov
