#pragma once

#include "common/automation/MemberTable.h"
#include "server/sessions/OVSecurityProfile.h"
#include "server/sessions/ProfileCatalog.h"

namespace ov {

// Every security profile by name; unknown names fall back to the default profile.
class OVSecurityProfiles : public Dispatchable<OVSecurityProfiles> {
public:
    using ProfilePtr = std::shared_ptr<OVSecurityProfile>;

    explicit OVSecurityProfiles(std::shared_ptr<SecurityProfileSource> source) : source_(std::move(source)) {}
    static const MemberTable<OVSecurityProfiles>& members();

    ProfilePtr& DefSecurityProfile() { return catalog_.defaultProfile; }
    QString DefSecurityProfileName() const { return catalog_.defaultName(); }
    QString SecurityProfileName(const QString& Name) const { return catalog_.storedName(Name); }
    ProfilePtr Item(const Variant& vntIndexKey) const { return catalog_.item(vntIndexKey); }
    std::int32_t Count() const { return catalog_.count(); }
    // False for a key that is not held, which callers by name see as an error.
    bool Remove(const Variant& vntIndexKey) { return catalog_.remove(vntIndexKey); }
    std::vector<ProfilePtr> NewEnum() const { return catalog_.snapshot(); }
    void Populate();
    QString GetSecurityProfile(const QString& ProfileName) const;

private:
    std::shared_ptr<SecurityProfileSource> source_;
    ProfileCatalog<OVSecurityProfile> catalog_;
};

} // namespace ov
