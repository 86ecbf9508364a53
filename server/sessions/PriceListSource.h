#pragma once

#include "server/sessions/CatalogRow.h"

namespace ov {

// What the price lists read from the store: every PriceLists row, and the
// PriceListDetails rows of one list, both in store order.
class PriceListSource {
public:
    virtual ~PriceListSource() = default;
    virtual CatalogRead PriceLists() = 0;
    virtual CatalogRead PriceListDetails(const QString& pPriceList) = 0;
};

} // namespace ov
