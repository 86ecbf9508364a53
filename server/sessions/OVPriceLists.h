#pragma once

#include "common/automation/Clock.h"
#include "common/automation/KeyedCollection.h"
#include "common/automation/MemberTable.h"
#include "server/sessions/OVPriceList.h"
#include "server/sessions/PriceListSource.h"

#include <memory>

namespace ov {

// Every price list of the store by name, and the default one.
class OVPriceLists : public Dispatchable<OVPriceLists> {
public:
    using PriceListPtr = std::shared_ptr<OVPriceList>;

    explicit OVPriceLists(std::shared_ptr<PriceListSource> source, const Clock& clock = SystemClock::instance());
    static const MemberTable<OVPriceLists>& members();

    // Kept across reloads that meet no default row.
    PriceListPtr DefPriceList;

    QString DefPriceListName() const;
    // The stored name of the list found under Name, else the default list's name.
    QString PriceListName(const QString& Name) const;
    PriceListPtr Item(const Variant& vntIndexKey) const;
    std::int32_t Count() const { return lists_.count(); }
    bool Remove(const Variant& vntIndexKey) { return lists_.remove(vntIndexKey); }
    std::vector<PriceListPtr> NewEnum() const { return lists_.snapshot(); }
    void Populate();
    std::int16_t PriceListType(const QString& Name) const;

private:
    PriceListPtr loadList(const CatalogRow& row) const;

    std::shared_ptr<PriceListSource> source_;
    const Clock* clock_;
    KeyedCollection<PriceListPtr> lists_;
};

} // namespace ov
