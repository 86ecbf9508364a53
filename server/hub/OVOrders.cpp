#include "server/hub/OVOrders.h"

#include "common/automation/Conversions.h"

#include <algorithm>

namespace ov {

using namespace Qt::StringLiterals;

namespace {
bool sameKey(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

OVOrders::OrderPtr OVOrders::find(std::int32_t billId, const QString& serviceKey) const
{
    for (const OrderPtr& order : orders_)
        if (order->sBillID == billId && sameKey(order->ServiceKey, serviceKey))
            return order;
    return nullptr;
}

void OVOrders::remove(std::int32_t billId, const QString& serviceKey)
{
    std::erase_if(orders_, [&](const OrderPtr& o) { return o->sBillID == billId && sameKey(o->ServiceKey, serviceKey); });
}

void OVOrders::removeBill(std::int32_t billId)
{
    std::erase_if(orders_, [&](const OrderPtr& o) { return o->sBillID == billId; });
}

OVOrders::OrderPtr OVOrders::Item(const Variant& vntIndexKey) const
{
    if (vntIndexKey.isNumeric()) {
        const auto position = toLong(vntIndexKey);
        if (position && *position >= 1 && *position <= Count())
            return orders_[static_cast<std::size_t>(*position - 1)];
        return nullptr;
    }
    const QString key = textOf(vntIndexKey);
    for (const OrderPtr& order : orders_)
        if (sameKey(order->keyText(), key))
            return order;
    return nullptr;
}

const MemberTable<OVOrders>& OVOrders::members()
{
    static const MemberTable<OVOrders> table = [] {
        using T = OVOrders;
        MemberTable<T> t(u"OVOrders"_s);
        const auto item = [](T& self, const Variant& vntIndexKey) -> DispatchResult {
            if (const OrderPtr order = self.Item(vntIndexKey))
                return DispatchResult(Variant(DispatchPtr(order)));
            return DispatchResult::failure(DispatchErrors::InvalidProcedureCall,
                                           u"Invalid procedure call or argument"_s, u"OVOrders.Item"_s);
        };
        t.method(u"Item"_s, item);
        t.get(u"Item"_s, item);
        t.get(u"Count"_s, &T::Count);
        t.method(u"Count"_s, &T::Count);
        t.defaultMember(u"Item"_s);
        t.enumerator([](T& self) {
            std::vector<Variant> items;
            for (const auto& order : self.NewEnum())
                items.emplace_back(DispatchPtr(order));
            return items;
        });
        return t;
    }();
    return table;
}

} // namespace ov
