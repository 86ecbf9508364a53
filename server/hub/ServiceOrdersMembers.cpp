// The hub's members for pending service orders.
#include "server/hub/ServiceOrders.h"

#include "server/hub/OVWorkstations.h"

namespace ov {

using namespace Qt::StringLiterals;

void ServiceOrders::addMembers(MemberTable<OVWorkstations>& table)
{
    table.part<ServiceOrders>([](OVWorkstations& hub) { return &hub.orders(); })
        .method(u"UpdateOrders"_s, &ServiceOrders::UpdateOrders)
        .method(u"AddOrder"_s,
                [](ServiceOrders& self, std::int32_t BillId, const QString& wsName, const QString& customer,
                   std::int16_t ServiceType, const QString& ServiceId, const QString& ServiceDescription,
                   const QString& ServiceUnit, double ServiceTax, double ServiceQuantity, Currency ServiceRate,
                   QString& ServiceDevice, QString& ServiceKey) {
                    self.AddOrder(BillId, wsName, customer, ServiceType, ServiceId, ServiceDescription, ServiceUnit,
                                  ServiceTax, ServiceQuantity, ServiceRate, ServiceDevice, ServiceKey);
                    return Variant(true);
                },
                defaults(QString(), QString()))
        .get(u"Orders"_s, &ServiceOrders::Orders)
        .method(u"Orders"_s, &ServiceOrders::Orders)
        .method(u"RemoveOrder"_s,
                [](ServiceOrders& self, std::int32_t BillId, QString& ServiceKey) {
                    self.RemoveOrder(BillId, ServiceKey);
                    return Variant();
                },
                defaults(QString()));
}

} // namespace ov
