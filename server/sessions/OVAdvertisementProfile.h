#pragma once

#include "common/automation/MemberTable.h"
#include "server/sessions/AdvertisementProfileSource.h"
#include "server/sessions/ServerSettingsSource.h"

#include <cstdint>
#include <memory>

namespace ov {

// The pages a workstation shows in turn, kept as the ready "|"-separated list
// that the client receives.
class OVAdvertisementProfile : public Dispatchable<OVAdvertisementProfile> {
public:
    OVAdvertisementProfile(std::shared_ptr<AdvertisementProfileSource> source = nullptr,
                           std::shared_ptr<const ServerSettingsSource> server = nullptr)
        : source_(std::move(source)), server_(std::move(server))
    {
    }
    static const MemberTable<OVAdvertisementProfile>& members();

    static constexpr const char* ServerTag = "%ovserver%";

    QString Name;
    bool Default = false;
    std::int32_t StartAfter = 0;
    QString AdProfile; // empty when the profile has no pages

    // Builds AdProfile with the server's address as the hub holds it now.
    void FromDatabase();

private:
    QString ReplaceServerTag(const QString& address) const;

    std::shared_ptr<AdvertisementProfileSource> source_;
    std::shared_ptr<const ServerSettingsSource> server_;
    ServerAddress serverAddress_;
};

} // namespace ov
