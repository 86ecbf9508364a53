// The hub's bill objects and the bill members that stay with the hub itself.
#include "server/hub/OVWorkstations.h"

#include "common/automation/Conversions.h"
#include "server/sessions/BillStore.h"
#include "server/sessions/BillingServices.h"
#include "server/sessions/OVWorkstation.h"
#include "server/sessions/SessionBill.h"
#include "server/sessions/ServerContext.h"

namespace ov {

// Holds the bill members that the hub answers itself. runningSessions reads the workstations in
// memory, while OpenBills and UpdateBill read the store through the billing services and give an
// empty result without them. UpdateBill converts the whole row before it sends anything, so the
// consoles get either all of a bill's values or no call.
QStringList OVWorkstations::runningSessions() const
{
    QStringList running;
    for (const WorkstationPtr& ws : snapshot())
        if (ws->wsState() == ovBilling && ws->currBill)
            running << QStringLiteral("%1 (bill %2)").arg(ws->wsName).arg(ws->currBill->BillId());
    return running;
}

DispatchPtr OVWorkstations::OpenBills()
{
    if (!billing_)
        return nullptr;
    const RecordsetPtr rows = billing_->store.openBills();
    // A recordset that is not open is turned into Nothing, so the caller has one test for both a
    // missing store and a failed read.
    return rows->isOpen() ? DispatchPtr(rows) : nullptr;
}

Variant OVWorkstations::UpdateBill(std::int32_t BillId)
{
    if (!billing_)
        return Variant();
    const RecordsetPtr row = billing_->store.billWithMinutes(BillId);
    if (!row->isOpen() || row->eof())
        return Variant(); // no row: nothing to send
    // The number helpers give an optional that is empty when the conversion fails; the text helper
    // has no such result, so the names are not part of the check below.
    const auto number = [&](const char* column) { return toDouble(row->value(QString::fromLatin1(column))); };
    const auto whole = [&](const char* column) { return toLong(row->value(QString::fromLatin1(column))); };
    const auto text = [&](const char* column) { return textOf(row->value(QString::fromLatin1(column))); };
    const auto id = whole("bID");
    const auto time = toDate(row->value(QStringLiteral("bTime")));
    const auto minutes = number("bdServiceTypeQuantity");
    const auto amount = number("bAmount");
    const auto payment = number("bPayment");
    const auto credit = number("bCredit");
    const auto open = toBoolean(row->value(QStringLiteral("bOpen")));
    const auto shift = whole("bShift");
    // A value that cannot take its declared type fails the call as a whole.
    if (!id || !time || !minutes || !amount || !payment || !credit || !open || !shift)
        return Variant();
    // The values go out by position, so their order is part of what the consoles rely on. The
    // minutes are read as a Double and cut, not rounded: 59.75 is sent as 59.
    context_.consoles.callbacks().fanOut(
        QStringLiteral("UpdateBill"),
        Arguments{Variant(*id), Variant(text("bWsName")), Variant(text("bCustomer")), Variant(*time),
                  Variant(static_cast<std::int32_t>(*minutes)), Variant(*amount), Variant(*payment), Variant(*credit),
                  Variant(*open), Variant(*shift)});
    return Variant();
}

} // namespace ov
