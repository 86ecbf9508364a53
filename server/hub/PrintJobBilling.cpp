#include "server/hub/PrintJobBilling.h"

#include "server/datastore/RowReader.h"
#include "server/datastore/TableColumns.h"
#include "server/hub/BillLines.h"
#include "server/datastore/ReaderRows.h"
#include "server/hub/OVWorkstations.h"
#include "server/hub/ServiceOrders.h"
#include "server/services/HostServices.h"
#include "server/sessions/BillStore.h"
#include "server/sessions/BillingServices.h"
#include "server/sessions/OVWorkstation.h"
#include "server/sessions/ServerContext.h"
#include "server/sessions/SessionBill.h"

namespace ov {

using namespace Qt::StringLiterals;

namespace {
const QString Backslashes = u"\\\\"_s;
} // namespace

PrintJobBilling::PrintJobBilling(OVWorkstations& hub, BillingServices& billing, ServiceOrders& orders,
                                 BillLines& lines)
    : hub_(hub), context_(hub.context()), billing_(billing), orders_(orders), lines_(lines)
{
}

// Printers of earlier starts stay; a name the table holds already is skipped.
void PrintJobBilling::RefreshPrinters()
{
    OVdb& db = *billing_.store.gateway();
    for (const QString& name : context_.host->printerNames())
        (void)db.addPrinter(name);
}

// The computer's name matches in any letter case, its address exactly.
std::shared_ptr<OVWorkstation> PrintJobBilling::sender(const QString& computerName) const
{
    for (const auto& ws : hub_.snapshot())
        if (computerName.toUpper() == (Backslashes + ws->ComputerName).toUpper()
            || computerName == Backslashes + ws->ComputerIP)
            return ws;
    return nullptr;
}

void PrintJobBilling::addJobOrder(const OVWorkstation& ws, const QString& printerName, std::int32_t pages,
                                  const QString& jobKey)
{
    if (!ws.currBill)
        return;
    const RecordsetPtr rs = billing_.store.gateway()->ServicePrinting(printerName);
    if (!hasRow(rs).value_or(false))
        return;
    const RecordsetRow service(rs);
    orders_.AddOrder(ws.currBill->BillId(), ws.wsName, ws.CurrentUser(), ServiceOrders::Printing,
                           service.getOr(Services::sID, QString()), service.getOr(Services::sDescription, QString()),
                           service.getOr(Services::sUnit, QString()), service.getOr(Services::sTax, 0.0), pages,
                           service.getOr(Services::sDefaultPrice, Currency()), printerName, jobKey);
}

void PrintJobBilling::CustomerPrinting(const QString& PrinterName, const QString& ComputerName,
                                       std::int32_t PagesPrinted, const QString& JobId)
{
    if (!context_.shift.isOpen())
        return;
    const auto ws = sender(ComputerName);
    if (!ws)
        return;
    addJobOrder(*ws, PrinterName, PagesPrinted, JobId + PrinterName);
    context_.log(ws->wsName, u"Printing: "_s + u" JobID "_s + JobId + u"-"_s + QString::number(PagesPrinted)
                                 + u" pages printed on printer: "_s + PrinterName);
}

// With the option on, a job the hub holds no order for is recorded first, so
// that no job is lost because other orders are waiting.
void PrintJobBilling::CustomerEndPrinting(const QString& PrinterName, const QString& ComputerName,
                                          std::int32_t PagesPrinted, const QString& JobId)
{
    const QString jobKey = JobId + PrinterName;
    if (context_.options.gAddPrintingToBill == 0) {
        CustomerPrinting(PrinterName, ComputerName, PagesPrinted, JobId);
        return;
    }
    bool held = false;
    for (const auto& order : orders_.list().NewEnum())
        held = held || order->ServiceKey == jobKey;
    if (!held)
        CustomerPrinting(PrinterName, ComputerName, PagesPrinted, JobId);
    billJob(jobKey);
}

// A line the bill refuses (not enough money, a closed bill, a store failure)
// leaves the order for the operator, shown.
void PrintJobBilling::billJob(const QString& jobKey)
{
    OVOrders::OrderPtr order;
    for (const auto& candidate : orders_.list().NewEnum())
        if (candidate->ServiceKey == jobKey) {
            order = candidate;
            break;
        }
    if (!order)
        return;
    Currency rate = order->sRate;
    // The hub made this object with its bill lines.
    const LineOutcome refusal =
        lines_.addLine(order->sBillID, order->sWsName, order->sCustomer, order->ServiceId, order->sQuantity, rate);
    if (!refusal) {
        orders_.RemoveOrder(order->sBillID, order->ServiceKey);
        return;
    }
    order->ShowInList = OVOrder::Shown;
    orders_.UpdateOrders();
}

} // namespace ov
