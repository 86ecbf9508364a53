/*
 * Prints bill receipts and customer tickets. Both paths run alike: take the settings window,
 * select its printer, copy the window's current values into a layout, have the layout and the
 * content composed into a PrintDocument, and print that with three section fonts. A receipt also
 * fetches its bill lines from the hub first. The window is read by the value names that its
 * definition() lists, so the names here and there must change together.
 */
#include "console/printing/ReceiptPrinting.h"

#include "common/automation/Conversions.h"
#include "common/automation/FormatSettings.h"
#include "common/automation/VariantArray.h"
#include "console/hub/HubClient.h"
#include "console/printing/ConsolePrinters.h"
#include "console/printing/PrintSettingsWindows.h"
#include "console/printing/ReceiptComposition.h"
#include "console/printing/frmReceipt.h"
#include "console/printing/frmReceiptPrepaidCard.h"
#include "console/context/ConsoleContext.h"

#include <QDateTime>

namespace ov::console::ReceiptPrinting {

using namespace Qt::StringLiterals;

namespace {

// Columns of the hub's bill details that a receipt uses.
constexpr int DescriptionColumn = 0;
// These are positions in the hub's column order, with gaps for the columns that are not used here;
// a change of that order has to be followed here.
constexpr int TaxPercentColumn = 3;
constexpr int AmountColumn = 5;
constexpr int ServiceTypeColumn = 6;

// The column is the first index and the row the second. A position that yields no value becomes an
// empty text, so a missing cell does not stop the bill.
QString cell(const VariantArray& details, int column, int row)
{
    const Variant* value = details.at({column, row});
    return value ? textOf(*value) : QString();
}

// The bill's lines from the hub; none when the call fails.
std::vector<BillDetailLine> billLines(std::int32_t billId)
{
    // A failed call leads to an empty list, so PrintReceipt still prints the receipt, with its
    // total but without service lines.
    const auto details = HubClient(consoleContext().serverWorkstations).GetBillDetails(billId);
    if (!details)
        return {};
    std::vector<BillDetailLine> lines;
    for (int row = 0; row < details->count; ++row)
        lines.push_back({cell(details->lines, DescriptionColumn, row), cell(details->lines, TaxPercentColumn, row),
                         cell(details->lines, AmountColumn, row), cell(details->lines, ServiceTypeColumn, row)});
    return lines;
}

// Date and time patterns come from the current format settings and are joined by one blank, so the
// printed moment follows those settings.
QString now()
{
    const FormatSettings& format = FormatSettings::current();
    return QDateTime::currentDateTime().toString(format.shortDate + u' ' + format.longTime);
}

// An amount that cannot be held as Currency is printed as zero instead of stopping the print.
Currency money(double value)
{
    return Currency::fromDouble(value).value_or(Currency());
}

// The three texts are value names such as "BillNo", not control names such as "txtBill"; fontsOf
// is the one that goes by control names.
FieldLineSetting field(const PrintSettingsWindow& window, const QString& caption, const QString& include,
                       const QString& justify)
{
    return {window.text(caption), window.isOn(include), window.isOn(justify)};
}

// Reads the window's values at the moment of the call, so the result is a plain copy that
// composeReceipt can use without the window.
ReceiptLayout receiptLayout(const PrintSettingsWindow& w)
{
    ReceiptLayout l;
    l.leftIndent = w.text(u"LeftIndent"_s);
    l.columns = w.text(u"NColumns"_s);
    l.includeHeader = w.isOn(u"IncludeHeader"_s);
    l.header = w.text(u"Header"_s);
    l.customer = field(w, u"Customer"_s, u"IncludeCustomer"_s, u"JustifyCustomer"_s);
    l.billNo = field(w, u"BillNo"_s, u"IncludeBillNo"_s, u"JustifyBillNo"_s);
    l.includeServices = w.isOn(u"IncludeServices"_s);
    l.serviceCaption = w.text(u"Service"_s);
    l.amountCaption = w.text(u"Amount"_s);
    l.totalAmount = field(w, u"TotalAmount"_s, u"IncludeTotalAmount"_s, u"JustifyTotalAmount"_s);
    // The switch is named "JustifyVat" although the caption is "Tax"; the definitions of both
    // windows use this pair.
    l.tax = field(w, u"Tax"_s, u"IncludeTax"_s, u"JustifyVat"_s);
    l.taxPercent = w.text(u"TaxValue"_s);
    l.date = field(w, u"Date"_s, u"IncludeDate"_s, u"JustifyDate"_s);
    l.includeFooter = w.isOn(u"IncludeFooter"_s);
    l.footer = w.text(u"Footer"_s);
    return l;
}

// Several switches have value names that differ from their captions: the password line is governed
// by "IncludeStartTime" and "JustifyStartTime", the credit line by "IncludeRate" and
// "JustifyRate". They must match frmReceiptPrepaidCard::definition(), where the check boxes beside
// those captions carry the same names.
TicketLayout ticketLayout(const PrintSettingsWindow& w)
{
    TicketLayout l;
    l.leftIndent = w.text(u"LeftIndent"_s);
    l.columns = w.text(u"NColumns"_s);
    l.includeHeader = w.isOn(u"IncludeHeader"_s);
    l.header = w.text(u"Header"_s);
    l.customer = field(w, u"Customer"_s, u"IncludeService"_s, u"JustifyService"_s);
    l.password = field(w, u"Password"_s, u"IncludeStartTime"_s, u"JustifyStartTime"_s);
    l.customerGroup = field(w, u"CustomerGroup"_s, u"IncludeElapsedTime"_s, u"JustifyElapsedTime"_s);
    l.accountExpiration = field(w, u"AccountExpiration"_s, u"IncludeExpiration"_s, u"JustifyExpiration"_s);
    l.credit = field(w, u"Credit"_s, u"IncludeRate"_s, u"JustifyRate"_s);
    l.payment = field(w, u"Payment"_s, u"IncludeAmount"_s, u"JustifyAmount"_s);
    l.tax = field(w, u"Tax"_s, u"IncludeTax"_s, u"JustifyVat"_s);
    l.taxPercent = w.text(u"TaxValue"_s);
    l.date = field(w, u"Date"_s, u"IncludeDate"_s, u"JustifyDate"_s);
    l.includeFooter = w.isOn(u"IncludeFooter"_s);
    l.footer = w.text(u"Footer"_s);
    return l;
}

// The order is header, details, footer. One details box is enough, since all details boxes of a
// window are listed under a single font there; any other box of that group would serve as well.
SectionFonts fontsOf(const PrintSettingsWindow& window, const QString& detailsBox)
{
    return {window.fontOf(u"txtHeader"_s), window.fontOf(detailsBox), window.fontOf(u"txtFooter"_s)};
}

} // namespace

void PrintReceipt(std::int32_t billId, double amount, const QString& customer)
{
    const frmReceipt& settings = PrintSettingsWindows::receipt();
    // The printer is selected before anything is composed or printed, as print() is given no
    // printer of its own.
    ConsolePrinters::select(settings.printerName());
    const std::vector<BillDetailLine> lines = billLines(billId);
    // The total is the amount passed in by the caller; it is not added up from the lines fetched
    // from the hub.
    const PrintDocument receipt = composeReceipt(receiptLayout(settings), lines, {billId, money(amount), customer, now()});
    ConsolePrinters::print(receipt, fontsOf(settings, u"txtBill"_s));
}

void PrintPrepaidCard(const QString& customerId, const QString& password, const QString& customerGroup, double credit,
                      double payment, std::int32_t expirationDays)
{
    const frmReceiptPrepaidCard& settings = PrintSettingsWindows::prepaidCard();
    ConsolePrinters::select(settings.printerName());
    const TicketContent content{customerId, password, customerGroup, money(credit), money(payment), expirationDays, now()};
    ConsolePrinters::print(composeTicket(ticketLayout(settings), content), fontsOf(settings, u"txtCustomer"_s));
}

void PrepaidCardPrint(const QString& customerId, const QString& password, const QString& customerGroup, double credit,
                      double payment, std::int32_t expirationDays)
{
    // Outside a shift the request is dropped silently. PrintPrepaidCard itself makes no such
    // check, so a direct call prints regardless of the shift.
    if (consoleContext().shiftActive)
        PrintPrepaidCard(customerId, password, customerGroup, credit, payment, expirationDays);
}

} // namespace ov::console::ReceiptPrinting
