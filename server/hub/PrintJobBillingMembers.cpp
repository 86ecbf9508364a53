// The hub's members for print jobs and the printer list.
#include "server/hub/PrintJobBilling.h"

#include "server/hub/OVWorkstations.h"

namespace ov {

using namespace Qt::StringLiterals;

namespace {
using Report = bool (PrintJobBilling::*)(const QString&, const QString&, std::int32_t, const QString&);

// Pages below zero fail the reporter's call with 5; nothing is recorded.
auto reportMember(Report report, const QString& source)
{
    return [report, source](PrintJobBilling& self, const QString& PrinterName, const QString& ComputerName,
                            std::int32_t PagesPrinted, const QString& JobId) {
        if (!(self.*report)(PrinterName, ComputerName, PagesPrinted, JobId))
            return DispatchResult::failure(DispatchErrors::InvalidProcedureCall,
                                           u"Invalid procedure call or argument"_s, source);
        return DispatchResult();
    };
}
} // namespace

void PrintJobBilling::addMembers(MemberTable<OVWorkstations>& table)
{
    table.part<PrintJobBilling>([](OVWorkstations& hub) { return hub.printJobs(); })
        .method(u"RefreshPrinters"_s, &PrintJobBilling::RefreshPrinters)
        .method(u"CustomerPrinting"_s,
                reportMember(&PrintJobBilling::CustomerPrinting, table.source(u"CustomerPrinting"_s)))
        .method(u"CustomerEndPrinting"_s,
                reportMember(&PrintJobBilling::CustomerEndPrinting, table.source(u"CustomerEndPrinting"_s)));
}

} // namespace ov
