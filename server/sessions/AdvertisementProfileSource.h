#pragma once

#include "server/sessions/CatalogRow.h"

namespace ov {

// What the advertisement profiles read from the store: every
// AdvertisementProfiles row, and the pages of one profile in store order.
class AdvertisementProfileSource {
public:
    virtual ~AdvertisementProfileSource() = default;
    virtual CatalogRead AdvertisementProfiles() = 0;
    virtual CatalogRead AdvertisementProfile(const QString& pAdProfile) = 0;
};

} // namespace ov
