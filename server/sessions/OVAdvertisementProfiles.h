#pragma once

#include "common/automation/MemberTable.h"
#include "server/sessions/OVAdvertisementProfile.h"
#include "server/sessions/ProfileCatalog.h"

namespace ov {

// Every advertisement profile by name; unknown names fall back to the default.
class OVAdvertisementProfiles : public Dispatchable<OVAdvertisementProfiles> {
public:
    using ProfilePtr = std::shared_ptr<OVAdvertisementProfile>;

    OVAdvertisementProfiles(std::shared_ptr<AdvertisementProfileSource> source,
                            std::shared_ptr<const ServerSettingsSource> server)
        : source_(std::move(source)), server_(std::move(server))
    {
    }
    static const MemberTable<OVAdvertisementProfiles>& members();

    ProfilePtr& DefAdvertisementProfile() { return catalog_.defaultProfile; }
    QString DefAdvertisementProfileName() const { return catalog_.defaultName(); }
    QString AdvertisementProfileName(const QString& Name) const { return catalog_.storedName(Name); }
    ProfilePtr Item(const Variant& vntIndexKey) const { return catalog_.item(vntIndexKey); }
    std::int32_t Count() const { return catalog_.count(); }
    // False for a key that is not held, which callers by name see as an error.
    bool Remove(const Variant& vntIndexKey) { return catalog_.remove(vntIndexKey); }
    std::vector<ProfilePtr> NewEnum() const { return catalog_.snapshot(); }
    void Populate();
    QString GetAdvertisementProfile(const QString& ProfileName) const;

private:
    std::shared_ptr<AdvertisementProfileSource> source_;
    std::shared_ptr<const ServerSettingsSource> server_;
    ProfileCatalog<OVAdvertisementProfile> catalog_;
};

} // namespace ov
