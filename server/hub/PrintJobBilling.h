#pragma once

#include <QString>

#include <cstdint>
#include <memory>

namespace ov {

class BillLines;
class OVWorkstation;
class BillLines;
class OVWorkstations;
class ServiceOrders;
template <class T>
class MemberTable;
struct BillingServices;
struct ServerContext;

// Print jobs of the workstations, as the print-job reporter tells them: each
// job becomes a printing order of the sending workstation's bill, which waits
// for the operator or, with option AddPrintingToBill on, goes onto the bill
// when the job ends. Also lists the machine's printers in table Printers.
class PrintJobBilling {
public:
    // The hub for the sending workstation; jobs wait among the orders and go onto bills as lines.
    PrintJobBilling(OVWorkstations& hub, BillingServices& billing, ServiceOrders& orders, BillLines& lines);

    static void addMembers(MemberTable<OVWorkstations>& table);

    void RefreshPrinters();
    // Pages below zero are taken as reported (a correction of the count).
    void CustomerPrinting(const QString& PrinterName, const QString& ComputerName, std::int32_t PagesPrinted,
                          const QString& JobId);
    void CustomerEndPrinting(const QString& PrinterName, const QString& ComputerName, std::int32_t PagesPrinted,
                             const QString& JobId);

private:
    std::shared_ptr<OVWorkstation> sender(const QString& computerName) const;
    void addJobOrder(const OVWorkstation& ws, const QString& printerName, std::int32_t pages, const QString& jobKey);
    void billJob(const QString& jobKey);

    OVWorkstations& hub_;
    ServerContext& context_;
    BillingServices& billing_;
    ServiceOrders& orders_;
    BillLines& lines_;
};

} // namespace ov
