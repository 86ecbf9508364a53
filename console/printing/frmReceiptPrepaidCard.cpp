/*
 * Describes the ticket settings window as data for its base class PrintSettingsWindow, in the same
 * form as the receipt window but with its own section, lines and fonts. The text boxes hold the
 * captions printed on a ticket, not customer data; the data arrives with each print call.
 * ReceiptPrinting picks up the values by the names given here, and some switch names do not
 * resemble the line they govern, so the two places have to be compared when a name changes.
 */
#include "console/printing/frmReceiptPrepaidCard.h"

#include "common/settings/ChangeLang.h"

namespace ov::console {

using namespace Qt::StringLiterals;
using ChangeLang::GetText;
using Kind = SettingControl::Kind;

// The base class receives the complete description at construction; the static definition() needs
// no finished object for that.
frmReceiptPrepaidCard::frmReceiptPrepaidCard() : PrintSettingsWindow(definition())
{
    setObjectName(u"frmReceiptPrepaidCard"_s);
}

PrintSettingsDefinition frmReceiptPrepaidCard::definition()
{
    // Shared by the check boxes of all eight detail lines, from customer to date.
    const QString include = GetText(907, u"Include"_s);
    const QString justify = GetText(908, u"Justify"_s);
    PrintSettingsDefinition d;
    d.caption = GetText(217, u"Ticket Settings"_s);
    // In twips as well: 6510 by 8745 is 434 by 583 pixels at 15 twips to the pixel.
    d.widthTwips = 6510;
    d.heightTwips = 8745;
    // Differs from the receipt window's section, so that equal value names such as "LeftIndent"
    // and "TaxValue" can hold different settings for tickets and receipts.
    d.section = u"PrepaidCardPrinting"_s;
    // The switches beside a caption are tied to it by position and by ticketLayout, not by value
    // name: "chkCustomer" is kept as "IncludeService", "chkPassword" as "IncludeStartTime",
    // "chkCustomerGroup" as "IncludeElapsedTime", "chkCredit" as "IncludeRate" and "chkPayment" as
    // "IncludeAmount". Renaming a value would leave settings already stored under the old name
    // unread. "txtPassword" holds the caption of the password line, not a password. Payment is
    // listed before credit, though credit stands higher in the window (3960 against 4560).
    d.controls = {
        {u"txtNColumns"_s, Kind::Text, {2280, 360, 855, 285}, u"NColumns"_s, u"40"_s, {}},
        {u"txtLeftIndent"_s, Kind::Text, {3240, 360, 1095, 285}, u"LeftIndent"_s, u"3"_s, {}},
        {u"txtHeader"_s, Kind::MultiLineText, {120, 1080, 4455, 765}, u"Header"_s, defaultHeaderText(), {}},
        {u"chkHeader"_s, Kind::Check, {4680, 840, 1575, 555}, u"IncludeHeader"_s, u"1"_s, GetText(904, u"Include Header"_s)},
        {u"txtCustomer"_s, Kind::Text, {120, 2160, 1935, 285}, u"Customer"_s, GetText(301, u"Customer ID"_s), {}},
        {u"chkCustomer"_s, Kind::Check, {2280, 2160, 975, 375}, u"IncludeService"_s, u"1"_s, include},
        {u"jCustomer"_s, Kind::Check, {3360, 2160, 1095, 375}, u"JustifyService"_s, u"0"_s, justify},
        {u"txtPassword"_s, Kind::Text, {120, 2760, 1935, 285}, u"Password"_s, GetText(302, u"Password"_s), {}},
        {u"chkPassword"_s, Kind::Check, {2280, 2760, 975, 375}, u"IncludeStartTime"_s, u"1"_s, include},
        {u"jPassword"_s, Kind::Check, {3360, 2760, 1095, 375}, u"JustifyStartTime"_s, u"1"_s, justify},
        {u"txtCustomerGroup"_s, Kind::Text, {120, 3360, 1935, 285}, u"CustomerGroup"_s, GetText(2049, u"Customer Group"_s), {}},
        {u"chkCustomerGroup"_s, Kind::Check, {2280, 3360, 975, 375}, u"IncludeElapsedTime"_s, u"1"_s, include},
        {u"jCustomerGroup"_s, Kind::Check, {3360, 3360, 1095, 375}, u"JustifyElapsedTime"_s, u"1"_s, justify},
        {u"txtPayment"_s, Kind::Text, {120, 4560, 1935, 285}, u"Payment"_s, GetText(2518, u"Payment"_s), {}},
        {u"chkPayment"_s, Kind::Check, {2280, 4560, 975, 375}, u"IncludeAmount"_s, u"1"_s, include},
        {u"jPayment"_s, Kind::Check, {3360, 4560, 1095, 375}, u"JustifyAmount"_s, u"1"_s, justify},
        {u"txtAccountExpiration"_s, Kind::Text, {120, 5160, 1935, 285}, u"AccountExpiration"_s,
         GetText(2060, u"Account Expiration (Days)"_s), {}},
        {u"chkAccountExpiration"_s, Kind::Check, {2280, 5160, 975, 375}, u"IncludeExpiration"_s, u"1"_s, include},
        {u"jAccountExpiration"_s, Kind::Check, {3360, 5160, 1095, 375}, u"JustifyExpiration"_s, u"1"_s, justify},
        {u"txtCredit"_s, Kind::Text, {120, 3960, 1935, 285}, u"Credit"_s, GetText(2080, u"Credit"_s), {}},
        {u"chkCredit"_s, Kind::Check, {2280, 3960, 975, 375}, u"IncludeRate"_s, u"1"_s, include},
        {u"jCredit"_s, Kind::Check, {3360, 3960, 1095, 375}, u"JustifyRate"_s, u"1"_s, justify},
        {u"txtVat"_s, Kind::Text, {120, 5760, 1335, 285}, u"Tax"_s, GetText(922, u"VAT"_s), {}},
        {u"txtVatPercent"_s, Kind::Text, {1560, 5760, 495, 285}, u"TaxValue"_s, u"0"_s, {}},
        {u"chkVat"_s, Kind::Check, {2280, 5760, 975, 375}, u"IncludeTax"_s, u"0"_s, include},
        {u"jVat"_s, Kind::Check, {3360, 5760, 1095, 375}, u"JustifyVat"_s, u"1"_s, justify},
        {u"txtDate"_s, Kind::Text, {120, 6360, 1935, 285}, u"Date"_s, GetText(960, u"Date"_s), {}},
        {u"chkDate"_s, Kind::Check, {2280, 6360, 975, 375}, u"IncludeDate"_s, u"0"_s, include},
        {u"jDate"_s, Kind::Check, {3360, 6360, 1095, 375}, u"JustifyDate"_s, u"1"_s, justify},
        {u"txtFooter"_s, Kind::MultiLineText, {120, 7200, 4455, 765}, u"Footer"_s, defaultFooterText(), {}},
        {u"chkFooter"_s, Kind::Check, {4680, 7080, 1575, 435}, u"IncludeFooter"_s, u"1"_s, GetText(917, u"Include Footer"_s)},
        {u"cbPrinter"_s, Kind::Printer, {120, 360, 2055, 315}, u"Printer"_s, {}, {}},
    };
    // Texts shared with the receipt window use the same text numbers, such as 901 for "Columns".
    // The labels follow the boxes down the window, 240 twips above most of them: "Label12" at 3720
    // belongs to "txtCredit" at 3960.
    d.labels = {
        {u"Label9"_s, {120, 120}, GetText(3362, u"Printer"_s)},
        {u"Label10"_s, {2280, 120}, GetText(901, u"Columns"_s)},
        {u"Label11"_s, {3240, 120}, GetText(902, u"Left Indent"_s)},
        {u"Label1"_s, {120, 840}, GetText(903, u"Header"_s)},
        {u"Label3"_s, {120, 1920}, GetText(301, u"Customer ID"_s)},
        {u"Label4"_s, {120, 2520}, GetText(950, u"Password Caption"_s)},
        {u"Label5"_s, {120, 3120}, GetText(951, u"Customer Group Caption"_s)},
        {u"Label12"_s, {120, 3720}, GetText(952, u"Credit Caption"_s)},
        {u"Label7"_s, {120, 4320}, GetText(953, u"Payment Caption"_s)},
        {u"Label13"_s, {120, 4920}, GetText(958, u"Account Expiration (Days) Caption"_s)},
        {u"Label6"_s, {120, 5520}, GetText(911, u"Sales Tax Caption And %"_s)},
        {u"Label8"_s, {2040, 5805}, u"%"_s},
        {u"lblDate"_s, {120, 6120}, GetText(959, u"Date Caption"_s)},
        {u"Label2"_s, {120, 6960}, GetText(916, u"Footer"_s)},
    };
    // The section names carry a prefix so that ticket fonts do not overwrite the receipt's
    // "FontHeader", "FontFooter" and "FontDetails". The eight caption boxes share the details
    // font, and "txtCustomer" is the one through which ReceiptPrinting asks for it.
    d.fonts = {
        {u"PrepaidCardFontHeader"_s, {u"txtHeader"_s}, u"cmdHeaderFont"_s, {4680, 1440, 1575, 435},
         GetText(905, u"Header Font"_s)},
        {u"PrepaidCardFontFooter"_s, {u"txtFooter"_s}, u"cmdFooterFont"_s, {4680, 7560, 1575, 435},
         GetText(918, u"Footer Font"_s)},
        {u"PrepaidCardFontDetails"_s,
         {u"txtCustomer"_s, u"txtPassword"_s, u"txtCustomerGroup"_s, u"txtCredit"_s, u"txtPayment"_s, u"txtVat"_s,
          u"txtAccountExpiration"_s, u"txtDate"_s},
         u"cmdDetailsFont"_s, {4680, 6360, 1575, 435}, GetText(915, u"Details Font"_s)},
    };
    // The button row ends at 8280 + 375 = 8655, which leaves 90 twips to the window's height of
    // 8745; a taller row needs a taller window.
    d.okTwips = {1440, 8280, 1335, 375};
    d.cancelTwips = {3120, 8280, 1335, 375};
    return d;
}

} // namespace ov::console
