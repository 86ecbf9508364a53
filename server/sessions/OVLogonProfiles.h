/*
 * Declares the collection that loads logon profiles and finds them by a key made from two group
 * ids. It shares its source, price lists and security profiles with their other owners, and hands
 * out profiles as shared pointers.
 */
#pragma once

#include "common/automation/Clock.h"
#include "common/automation/KeyedCollection.h"
#include "common/automation/MemberTable.h"
#include "server/sessions/OVLogonProfile.h"

#include <memory>

namespace ov {

class OVPriceLists;
class OVSecurityProfiles;

// Every logon profile under the customer group id immediately followed by the
// workstation group id, and the default customer group.
class OVLogonProfiles : public Dispatchable<OVLogonProfiles> {
public:
    using ProfilePtr = std::shared_ptr<OVLogonProfile>;

    OVLogonProfiles(std::shared_ptr<LogonProfileSource> source, std::shared_ptr<const OVPriceLists> priceLists,
                    std::shared_ptr<const OVSecurityProfiles> securityProfiles,
                    const Clock& clock = SystemClock::instance());
    static const MemberTable<OVLogonProfiles>& members();

    // The order of the ids matters: "A" and "B" give "AB", so a lookup has to pass the customer
    // group first, as the loader does.
    static QString keyOf(const QString& customerGroup, const QString& workstationGroup)
    {
        return customerGroup + workstationGroup;
    }

    // Kept across reloads that meet no default group.
    QString DefCustomerGroup;

    // Returns null when nothing matches, so test the result before use.
    ProfilePtr Item(const Variant& vntIndexKey) const;
    std::int32_t Count() const { return profiles_.count(); }
    bool Remove(const Variant& vntIndexKey) { return profiles_.remove(vntIndexKey); }
    std::vector<ProfilePtr> NewEnum() const { return profiles_.snapshot(); }
    void PopulateFromDatabase();

private:
    // Requires a non-null source_, which PopulateFromDatabase has checked.
    void loadGroup(const CatalogRow& group);
    ProfilePtr loadProfile(const CatalogRow& group, const CatalogRow& pair) const;

    std::shared_ptr<LogonProfileSource> source_;
    std::shared_ptr<const OVPriceLists> priceLists_;
    std::shared_ptr<const OVSecurityProfiles> securityProfiles_;
    // Not owned; it has to outlive this object.
    const Clock* clock_;
    KeyedCollection<ProfilePtr> profiles_;
};

} // namespace ov
