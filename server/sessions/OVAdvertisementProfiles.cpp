#include "server/sessions/OVAdvertisementProfiles.h"

#include "server/sessions/CollectionMembers.h"

namespace ov {

void OVAdvertisementProfiles::Populate()
{
    catalog_.clear();
    const CatalogRead rows = source_ ? source_->AdvertisementProfiles() : std::nullopt;
    if (!rows)
        return;
    for (const CatalogRow& row : *rows) {
        auto profile = std::make_shared<OVAdvertisementProfile>(source_, server_);
        row.readInto(QStringLiteral("apID"), profile->Name);
        row.readInto(QStringLiteral("apDefault"), profile->Default);
        row.readInto(QStringLiteral("apStartAfter"), profile->StartAfter);
        profile->FromDatabase();
        catalog_.add(profile, profile->Default);
    }
}

QString OVAdvertisementProfiles::GetAdvertisementProfile(const QString& ProfileName) const
{
    const ProfilePtr profile = Item(Variant(AdvertisementProfileName(ProfileName)));
    return profile ? profile->AdProfile : QString();
}

const MemberTable<OVAdvertisementProfiles>& OVAdvertisementProfiles::members()
{
    static const MemberTable<OVAdvertisementProfiles> table = [] {
        using T = OVAdvertisementProfiles;
        MemberTable<T> t(QStringLiteral("OVAdvertisementProfiles"));
        t.get(QStringLiteral("DefAdvertisementProfile"), [](T& self) { return self.DefAdvertisementProfile(); });
        t.set(QStringLiteral("DefAdvertisementProfile"),
              [](T& self, const T::ProfilePtr& profile) { self.DefAdvertisementProfile() = profile; });
        t.method(QStringLiteral("DefAdvertisementProfileName"), &T::DefAdvertisementProfileName);
        t.method(QStringLiteral("AdvertisementProfileName"), &T::AdvertisementProfileName);
        addCollectionMembers(t, UnknownKeyOnRemove::Reported);
        t.method(QStringLiteral("Populate"), &T::Populate);
        t.method(QStringLiteral("GetAdvertisementProfile"), &T::GetAdvertisementProfile);
        return t;
    }();
    return table;
}

} // namespace ov
