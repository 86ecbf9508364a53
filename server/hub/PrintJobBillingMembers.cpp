// The hub's members for print jobs and the printer list.
#include "server/hub/PrintJobBilling.h"

#include "server/hub/OVWorkstations.h"

namespace ov {

using namespace Qt::StringLiterals;

void PrintJobBilling::addMembers(MemberTable<OVWorkstations>& table)
{
    table.part<PrintJobBilling>([](OVWorkstations& hub) { return hub.printJobs(); })
        .method(u"RefreshPrinters"_s, &PrintJobBilling::RefreshPrinters)
        .method(u"CustomerPrinting"_s, &PrintJobBilling::CustomerPrinting)
        .method(u"CustomerEndPrinting"_s, &PrintJobBilling::CustomerEndPrinting);
}

} // namespace ov
