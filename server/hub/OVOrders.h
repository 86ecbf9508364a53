#pragma once

#include "common/automation/MemberTable.h"
#include "server/hub/OVOrder.h"

#include <memory>
#include <vector>

namespace ov {

// The pending orders in the order they were first added. An order is held
// under its bill and its key (keys compared without regard to case), so that
// bill 1 with key "23" and bill 12 with key "3" stay two orders; callers may
// still index by the key text, which finds the first order that has it.
class OVOrders : public Dispatchable<OVOrders> {
public:
    using OrderPtr = std::shared_ptr<OVOrder>;

    static const MemberTable<OVOrders>& members();

    OrderPtr find(std::int32_t billId, const QString& serviceKey) const;
    void add(OrderPtr order) { orders_.push_back(std::move(order)); }
    void remove(std::int32_t billId, const QString& serviceKey);
    void removeBill(std::int32_t billId);

    // By key text, or by position counting from 1; null when there is none.
    OrderPtr Item(const Variant& vntIndexKey) const;
    std::int32_t Count() const { return static_cast<std::int32_t>(orders_.size()); }
    std::vector<OrderPtr> NewEnum() const { return orders_; }

private:
    std::vector<OrderPtr> orders_;
};

} // namespace ov
