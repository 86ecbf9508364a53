#pragma once

#include "server/sessions/CatalogRow.h"

namespace ov {

// What the application catalogue reads and writes in the store.
class ApplicationSource {
public:
    virtual ~ApplicationSource() = default;
    virtual CatalogRead Applications() = 0;
    virtual void AddApplication(const QString& pID, const QString& pdescription) = 0;
};

} // namespace ov
