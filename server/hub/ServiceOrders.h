#pragma once

#include "common/automation/Currency.h"
#include "common/automation/Dispatch.h"
#include "server/hub/OVOrders.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace ov {

class OVWorkstations;
struct ServerContext;
template <class T>
class MemberTable;

// The hub's pending service orders: added or merged per bill and key, removed
// per key or per bill, and their number told to every console.
class ServiceOrders {
public:
    static constexpr std::int16_t Printing = 2;

    explicit ServiceOrders(const ServerContext& context);

    static void addMembers(MemberTable<OVWorkstations>& table);

    void UpdateOrders();
    // A quantity or rate below zero is kept as given: a correction at the desk.
    void AddOrder(std::int32_t BillId, const QString& wsName, const QString& customer, std::int16_t ServiceType,
                  const QString& ServiceId, const QString& ServiceDescription, const QString& ServiceUnit,
                  double ServiceTax, double ServiceQuantity, Currency ServiceRate, const QString& ServiceDevice = {},
                  const QString& ServiceKey = {});
    DispatchPtr Orders() const { return orders_; }
    void RemoveOrder(std::int32_t BillId, const QString& ServiceKey = {});

    OVOrders& list() const { return *orders_; }

private:
    bool printingToBill() const;

    const ServerContext& context_;
    std::shared_ptr<OVOrders> orders_ = std::make_shared<OVOrders>();
};

} // namespace ov
