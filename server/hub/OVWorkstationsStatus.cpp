// The status documents handed to the consoles.
#include "server/hub/OVWorkstations.h"

#include "common/automation/Conversions.h"
#include "common/xml/XmlWriter.h"
#include "server/datastore/StatusFieldDefaults.h"
#include "server/services/HubStore.h"
#include "server/sessions/OVWorkstation.h"
#include "server/sessions/ServerContext.h"
#include "server/sessions/SessionBill.h"


namespace ov {

namespace {
// About the length of one workstation's element while it bills.
constexpr qsizetype ExpectedStatusLength = 400;

// The text form the consoles read, for a value already held as a Variant; it must stay the one
// textOf gives, as the Width element below relies on it.
QString number(const Variant& value) { return textOf(value); }
} // namespace

// Each value in the text form the consoles read (the one textOf gives), written
// straight into the document: the whole document is built on every connect
// and disconnect while a console listens.
void OVWorkstations::appendStatus(XmlWriter& out, const OVWorkstation& ws) const
{
    // Made at the first call and kept, since a full document comes through here once for each
    // station.
    static const QString workstation = QStringLiteral("Workstation"), name = QStringLiteral("Name"),
                         state = QStringLiteral("State"), billId = QStringLiteral("BillID"),
                         customerId = QStringLiteral("Customer"), logonTime = QStringLiteral("LogonTime"),
                         elapsedTime = QStringLiteral("ElapsedTime"), priceList = QStringLiteral("PriceList"),
                         totalAmount = QStringLiteral("TotalAmount"), payment = QStringLiteral("Payment"),
                         credit = QStringLiteral("Credit"), activeApp = QStringLiteral("ActiveApp"),
                         isVirtual = QStringLiteral("Virtual"), remainingTime = QStringLiteral("RemainingTime"),
                         remainingAmount = QStringLiteral("RemainingAmount"),
                         awardedPoints = QStringLiteral("AwardedPoints");
    // The station keeps ownership of the bill. Without one the element is shorter: name, state,
    // customer, active application and the virtual mark remain, and the bill's own elements are
    // left out rather than written empty.
    const SessionBill* bill = ws.currBill.get();
    // Null without a bill, and also when the bill has no customer. In that second case
    // RemainingAmount alone is missing, while RemainingTime and AwardedPoints are still written.
    const auto customer = bill ? bill->currCustomer() : nullptr;
    out.start(workstation);
    out.element(name, ws.wsName);
    out.number(state, static_cast<int>(ws.wsState()));
    if (bill)
        out.number(billId, bill->BillId());
    // Written with or without a bill, which is why the bill's elements come in separate blocks
    // around it: the order of the elements stays the same in both cases.
    out.element(customerId, ws.CurrentUser());
    if (bill) {
        out.element(logonTime, formatGeneralDate(bill->LogonTime()));
        out.number(elapsedTime, bill->ElapsedTime());
        out.element(priceList, bill->PriceList());
        out.element(totalAmount, bill->rTotalAmount().toString());
        out.element(payment, formatNumber(bill->Payment()));
        out.element(credit, bill->CreditDesc());
    }
    out.element(activeApp, ws.ActiveApp);
    out.number(isVirtual, ws.wsVirtual);
    if (bill) {
        out.number(remainingTime, bill->RemainingTime());
        if (customer)
            out.element(remainingAmount, customer->RemainingAmount().toString());
        out.element(awardedPoints, formatNumber(bill->TotalPoints()));
    }
    out.end();
}

// A name that no station has still gives a document, one empty Workstation element, so the reader
// finds the same root element either way.
QString OVWorkstations::WorkstationStatusXML(const QString& wName) const
{
    XmlWriter out;
    if (const WorkstationPtr ws = Item(wName)) {
        appendStatus(out, *ws);
    } else {
        out.start(QStringLiteral("Workstation"));
        out.end();
    }
    return out.text();
}

// AllWorkstations takes every station and ignores wName; any other value takes the one station
// named. An unknown name leaves the WorkstationsStatus root empty, without the empty Workstation
// element that WorkstationStatusXML would give.
QString OVWorkstations::GenerateWSStatusXML(std::int16_t AllWorkstation, const QString& wName) const
{
    XmlWriter out;
    // Room for the whole text at once, so that it is not grown station by station: 50 stations ask
    // for 50 * 400 = 20000. The count is widened before the multiplication, and the figure is an
    // estimate, not a limit.
    if (AllWorkstation == AllWorkstations)
        out.reserve(qsizetype{workstations_.count()} * ExpectedStatusLength);
    out.start(QStringLiteral("WorkstationsStatus"));
    if (AllWorkstation == AllWorkstations) {
        for (const auto& entry : workstations_.entries())
            appendStatus(out, *entry.second);
    } else if (const WorkstationPtr ws = Item(wName)) {
        appendStatus(out, *ws);
    }
    out.end();
    return out.text();
}

// The three results are left untouched when there is no row, so the caller must hand in fresh
// values. A row whose column is empty does set its result, to null.
void OVWorkstations::GetlvFieldSettings(const QString& fID, Variant& fDisplayed, Variant& fPosition,
                                        Variant& fWidth) const
{
    // A failed read and a missing row are treated alike here.
    const auto row = context_.store->getFieldSetting(fID).value_or(std::nullopt);
    if (!row)
        return;
    fDisplayed = row->wsfDisplayed ? Variant(*row->wsfDisplayed) : Variant::null();
    fPosition = row->wsfPosition ? Variant(*row->wsfPosition) : Variant::null();
    fWidth = row->wsfWidth ? Variant(*row->wsfWidth) : Variant::null();
}

// Changes the width of a column that already has its row; it adds no row for an unknown id. A
// width that is not a number is dropped before the store is asked.
void OVWorkstations::SetlvFieldSettings(const QString& fID, const Variant& fWidth)
{
    const auto width = toDouble(fWidth);
    if (!width)
        return;
    // A width not stored only shows the column at its old width in the next console.
    if (context_.store->getFieldSetting(fID).value_or(std::nullopt))
        (void)context_.store->setFieldWidth(fID, *width);
}

// The defaults table decides which columns appear and in what order, and only its ids are used
// here. The settings come from the store, and one that does not convert to a number is written as
// 0.
QString OVWorkstations::WorkstationStatusFieldsXML() const
{
    XmlWriter out;
    out.start(QStringLiteral("Fields"));
    // The status columns of the console, in document order.
    for (const StatusFieldDefault& column : StatusFieldDefaults::rows()) {
        const QString fieldId = QString::fromLatin1(column.id);
        // Declared inside the loop on purpose: GetlvFieldSettings leaves them alone when a column
        // has no row, and shared ones would then carry over the settings of the column before.
        Variant displayed, position, width;
        GetlvFieldSettings(fieldId, displayed, position, width);
        out.start(QStringLiteral("Field"));
        out.element(QStringLiteral("ID"), fieldId);
        out.element(QStringLiteral("Display"), QString::number(toInteger(displayed).value_or(0)));
        out.element(QStringLiteral("Position"), QString::number(toLong(position).value_or(0)));
        out.element(QStringLiteral("Width"), number(Variant(toDouble(width).value_or(0))));
        out.end();
    }
    out.end();
    return out.text();
}

// The event has no arguments: a listener learns that the view changed, not what changed in it.
void OVWorkstations::WorkstationsViewChanged()
{
    context_.consoles.callbacks().fanOut(QStringLiteral("wsListViewChanged"), Arguments{});
}

} // namespace ov
