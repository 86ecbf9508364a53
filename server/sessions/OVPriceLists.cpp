/*
 * Loads the price lists from the store and answers lookups by name, falling back to the default
 * list. Populate turns each row into a list through loadList and files it under its name. The
 * lookups read that collection through Item, while the default is held by a pointer of its own, so
 * clearing or removing entries does not reset it.
 */
#include "server/sessions/OVPriceLists.h"

#include "common/automation/PropertyBinding.h"
#include "server/sessions/CollectionMembers.h"

namespace ov {

OVPriceLists::OVPriceLists(std::shared_ptr<PriceListSource> source, const Clock& clock)
    : source_(std::move(source)), clock_(&clock)
{
}

QString OVPriceLists::DefPriceListName() const
{
    return DefPriceList ? DefPriceList->Name : QString();
}

// A list stored without a name also falls back to the default's name; with no default set the
// result is empty.
QString OVPriceLists::PriceListName(const QString& Name) const
{
    const PriceListPtr found = Item(Variant(Name));
    const QString stored = found ? found->Name : QString();
    return stored.isEmpty() ? DefPriceListName() : stored;
}

// An unknown key gives a null pointer, which callers must test. A list that is found is shared
// with the collection, not copied.
OVPriceLists::PriceListPtr OVPriceLists::Item(const Variant& vntIndexKey) const
{
    const PriceListPtr* found = lists_.item(vntIndexKey);
    return found ? *found : nullptr;
}

std::int16_t OVPriceLists::PriceListType(const QString& Name) const
{
    std::int16_t type = 0;
    // The default's type is looked up in the collection by name, so it counts only while a list is
    // held under that name; otherwise the fallback stays 0.
    if (const PriceListPtr fallback = Item(Variant(DefPriceListName())))
        type = static_cast<std::int16_t>(fallback->plType);
    if (const PriceListPtr found = Item(Variant(Name)))
        type = static_cast<std::int16_t>(found->plType);
    return type;
}

OVPriceLists::PriceListPtr OVPriceLists::loadList(const CatalogRow& row) const
{
    auto list = std::make_shared<OVPriceList>(*clock_, source_);
    list->rate = Currency();
    list->timeInterval = 1;
    row.readInto(QStringLiteral("plId"), list->Name);
    row.readInto(QStringLiteral("plTerms"), list->plType);
    row.readInto(QStringLiteral("plDefault"), list->Default);
    // CreateFromDatabase takes no arguments, so the name and type must be in place before it runs.
    // At this point the rate is still 0 and the interval 1, as the fee columns are read
    // afterwards.
    list->CreateFromDatabase();
    row.readInto(QStringLiteral("plRate"), list->rate);
    row.readInto(QStringLiteral("plTimeInterval"), list->timeInterval);
    row.readInto(QStringLiteral("plIntervalType"), list->IntervalType);
    row.readInto(QStringLiteral("plIntervalStartType"), list->IntervalStartType);
    row.readInto(QStringLiteral("plStartOfDay"), list->StartOfDay);
    row.readInto(QStringLiteral("plStartOfMonth"), list->StartOfMonth);
    row.readInto(QStringLiteral("plLoyaltyPoints"), list->LoyaltyPoints);
    row.readInto(QStringLiteral("plLoyaltyRate"), list->LoyaltyRate);
    return list;
}

void OVPriceLists::Populate()
{
    // Cleared before the read, so a missing source or a failed read leaves the collection empty.
    lists_.clear();
    const CatalogRead rows = source_ ? source_->PriceLists() : std::nullopt;
    if (!rows)
        return;
    for (const CatalogRow& row : *rows) {
        const PriceListPtr list = loadList(row);
        lists_.add(list->Name, list);
        // If several rows are marked default, the last one read wins.
        if (list->Default)
            DefPriceList = list;
    }
}

const MemberTable<OVPriceLists>& OVPriceLists::members()
{
    static const MemberTable<OVPriceLists> table = [] {
        using T = OVPriceLists;
        MemberTable<T> t(QStringLiteral("OVPriceLists"));
        objectVariable(t, QStringLiteral("DefPriceList"), &T::DefPriceList);
        t.method(QStringLiteral("DefPriceListName"), &T::DefPriceListName);
        t.method(QStringLiteral("PriceListName"), &T::PriceListName);
        t.method(QStringLiteral("PriceListType"), &T::PriceListType);
        t.method(QStringLiteral("Populate"), &T::Populate);
        addCollectionMembers(t, UnknownKeyOnRemove::Ignored);
        t.defaultMember(QStringLiteral("Item"));
        return t;
    }();
    return table;
}

} // namespace ov
