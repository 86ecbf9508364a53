#pragma once

#include "common/automation/MemberTable.h"
#include "server/sessions/SecurityProfileSource.h"

#include <memory>

namespace ov {

// A named set of client policy settings, kept as the one document the
// workstation client receives.
class OVSecurityProfile : public Dispatchable<OVSecurityProfile> {
public:
    explicit OVSecurityProfile(std::shared_ptr<SecurityProfileSource> source = nullptr) : source_(std::move(source)) {}
    static const MemberTable<OVSecurityProfile>& members();

    QString Name;
    bool Default = false;
    QString PolicyCommand; // empty when the profile has no settings

    // Builds PolicyCommand from the profile's settings in the store.
    void FromDatabase();

private:
    std::shared_ptr<SecurityProfileSource> source_;
};

} // namespace ov
