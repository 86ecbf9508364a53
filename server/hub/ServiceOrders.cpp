#include "server/hub/ServiceOrders.h"

#include "server/sessions/ServerContext.h"

namespace ov {

ServiceOrders::ServiceOrders(const ServerContext& context) : context_(context) {}

bool ServiceOrders::printingToBill() const
{
    return context_.options.gAddPrintingToBill != 0;
}

void ServiceOrders::UpdateOrders()
{
    context_.consoles.callbacks().fanOut(QStringLiteral("UpdateOrders"),
                                         [this] { return Arguments{Variant(orders_->Count())}; });
}

// A second order of a bill under the same key changes only the quantity:
// a print job reports its pages so far, any other order adds to the first.
void ServiceOrders::AddOrder(std::int32_t BillId, const QString& wsName, const QString& customer,
                             std::int16_t ServiceType, const QString& ServiceId, const QString& ServiceDescription,
                             const QString& ServiceUnit, double ServiceTax, double ServiceQuantity,
                             Currency ServiceRate, const QString& ServiceDevice, const QString& ServiceKey)
{
    const bool printing = ServiceType == Printing;
    if (const OVOrders::OrderPtr held = orders_->find(BillId, ServiceKey)) {
        held->sQuantity = printing ? ServiceQuantity : held->sQuantity + ServiceQuantity;
    } else {
        auto order = std::make_shared<OVOrder>();
        order->sBillID = BillId;
        order->sWsName = wsName;
        order->sCustomer = customer;
        order->ServiceId = ServiceId;
        order->sDescription = ServiceDescription;
        order->sQuantity = ServiceQuantity;
        order->sType = ServiceType;
        order->sUnit = ServiceUnit;
        order->sTax = ServiceTax;
        order->sRate = ServiceRate;
        order->sDevice = ServiceDevice;
        order->ServiceKey = ServiceKey;
        order->ShowInList = printing && printingToBill() ? OVOrder::Hidden : OVOrder::Shown;
        orders_->add(std::move(order));
    }
    if (!(printing && printingToBill()))
        UpdateOrders();
}

void ServiceOrders::RemoveOrder(std::int32_t BillId, const QString& ServiceKey)
{
    if (ServiceKey.isEmpty())
        orders_->removeBill(BillId);
    else
        orders_->remove(BillId, ServiceKey);
    UpdateOrders();
}

} // namespace ov
