#pragma once

#include "common/automation/KeyedCollection.h"

#include <memory>
#include <vector>

namespace ov {

// The state shared by the profile collections that fall back to their default
// profile for any name they do not know. P has a text Name.
template <class P>
class ProfileCatalog {
public:
    using ProfilePtr = std::shared_ptr<P>;

    // The default profile: kept across reloads that meet no default row.
    ProfilePtr defaultProfile;

    QString defaultName() const { return defaultProfile ? defaultProfile->Name : QString(); }

    // The profile under the key or at the position, else the default one.
    ProfilePtr item(const Variant& keyOrPosition) const
    {
        const ProfilePtr* found = profiles_.item(keyOrPosition);
        return found ? *found : defaultProfile;
    }

    // The stored name of what item() gives, else the default profile's name.
    QString storedName(const QString& name) const
    {
        const ProfilePtr found = item(Variant(name));
        const QString stored = found ? found->Name : QString();
        return stored.isEmpty() ? defaultName() : stored;
    }

    void clear() { profiles_.clear(); }
    // Adds under its Name (a name already held keeps the first) and makes it
    // the default when it says so; with several defaults the last one wins.
    void add(const ProfilePtr& profile, bool isDefault)
    {
        profiles_.add(profile->Name, profile);
        if (isDefault)
            defaultProfile = profile;
    }
    int count() const { return profiles_.count(); }
    bool remove(const Variant& keyOrPosition) { return profiles_.remove(keyOrPosition); }
    std::vector<ProfilePtr> snapshot() const { return profiles_.snapshot(); }

private:
    KeyedCollection<ProfilePtr> profiles_;
};

} // namespace ov
