#pragma once

#include "common/automation/MemberTable.h"
#include "server/sessions/ApplicationSource.h"
#include "server/sessions/OvApplication.h"

#include <memory>
#include <optional>
#include <vector>

namespace ov {

// Applications by file name (the catalogue) or windows by handle (a
// workstation's open windows). Records added without a key are reachable by
// position and enumeration only.
class OVApplications : public Dispatchable<OVApplications> {
public:
    using ApplicationPtr = std::shared_ptr<OvApplication>;

    explicit OVApplications(std::shared_ptr<ApplicationSource> store = nullptr) : store_(std::move(store)) {}
    static const MemberTable<OVApplications>& members();

    // Keyed under ID when sKey is not empty. Returns the new record even when
    // the key was held already and the record was not added.
    ApplicationPtr Add(const QString& ID, const QString& Description, const QString& sKey = {},
                       std::int32_t sHwnd = 0, const QString& sTitle = {});
    // Add, and a new row in the store in every case.
    ApplicationPtr AddToDatabase(const QString& ID, const QString& Description, const QString& sKey = {});
    ApplicationPtr Item(const Variant& vntIndexKey) const;
    std::int32_t Count() const { return static_cast<std::int32_t>(entries_.size()); }
    // False for a key or position that is not held, which callers by name see as an error.
    bool Remove(const Variant& vntIndexKey);
    std::vector<ApplicationPtr> NewEnum() const;
    void PopulateFromDatabase();

private:
    struct Entry {
        std::optional<QString> key;
        ApplicationPtr application;
    };
    std::optional<std::size_t> positionOf(const Variant& keyOrPosition) const;
    bool holdsKey(const QString& key) const;

    std::shared_ptr<ApplicationSource> store_;
    std::vector<Entry> entries_;
};

} // namespace ov
