/*
 * Describes the receipt settings window as data and hands it to PrintSettingsWindow, which the
 * class derives from. The tables tie each setting's control to the value name and default it is
 * kept under, and group the text boxes by the font they share. ReceiptPrinting reads the same
 * value names and control names when it lays out a receipt, so renaming one here without the other
 * breaks the link between window and print.
 */
#include "console/printing/frmReceipt.h"

#include "common/settings/ChangeLang.h"

namespace ov::console {

using namespace Qt::StringLiterals;
using ChangeLang::GetText;
using Kind = SettingControl::Kind;

// definition() is static, so it can be called here before the base class is constructed.
frmReceipt::frmReceipt() : PrintSettingsWindow(definition())
{
    setObjectName(u"frmReceipt"_s);
}

PrintSettingsDefinition frmReceipt::definition()
{
    // These two captions are fetched once and shared by the check boxes of all the lines that have
    // such switches.
    const QString include = GetText(907, u"Include"_s);
    const QString justify = GetText(908, u"Justify"_s);
    PrintSettingsDefinition d;
    d.caption = GetText(265, u"Receipt Settings"_s);
    // Sizes and positions are in twips, 1440 to the inch. At 96 dots per inch a pixel is 15 twips,
    // so this window is 447 by 543 pixels.
    d.widthTwips = 6705;
    d.heightTwips = 8145;
    // The section keeps these values apart from those of the ticket window, which uses many of the
    // same value names, such as "NColumns" and "Header".
    d.section = u"ReceiptPrinting"_s;
    // A row gives the control's name, kind, rectangle (left, top, width, height), value name,
    // default and caption. Check boxes default to "1" for on or "0" for off; tax and date start
    // switched off. The rows are not in screen order: "txtServices" at 5160 comes before
    // "txtTotalAmount" at 3360. The printer list has no default, so no printer is named until one
    // is chosen.
    d.controls = {
        {u"txtNColumns"_s, Kind::Text, {2400, 390, 855, 285}, u"NColumns"_s, u"40"_s, {}},
        {u"txtLeftIndent"_s, Kind::Text, {3360, 390, 1095, 285}, u"LeftIndent"_s, u"3"_s, {}},
        {u"txtHeader"_s, Kind::MultiLineText, {240, 1080, 4455, 765}, u"Header"_s, defaultHeaderText(), {}},
        {u"chkHeader"_s, Kind::Check, {4800, 960, 1575, 375}, u"IncludeHeader"_s, u"1"_s, GetText(904, u"Include Header"_s)},
        {u"txtBill"_s, Kind::Text, {240, 2160, 1935, 315}, u"BillNo"_s, GetText(906, u"Bill No"_s), {}},
        {u"chkBill"_s, Kind::Check, {2520, 2160, 1215, 375}, u"IncludeBillNo"_s, u"1"_s, include},
        {u"jBill"_s, Kind::Check, {3840, 2160, 1335, 375}, u"JustifyBillNo"_s, u"0"_s, justify},
        {u"txtServices"_s, Kind::Text, {240, 5160, 1935, 315}, u"Services"_s, GetText(926, u"Services"_s), {}},
        {u"chkServices"_s, Kind::Check, {2520, 5160, 975, 375}, u"IncludeServices"_s, u"1"_s, include},
        {u"txtTotalAmount"_s, Kind::Text, {240, 3360, 1935, 315}, u"TotalAmount"_s, GetText(2311, u"Total Amount"_s), {}},
        {u"chkTotalAmount"_s, Kind::Check, {2520, 3360, 1215, 255}, u"IncludeTotalAmount"_s, u"1"_s, include},
        {u"jTotalAmount"_s, Kind::Check, {3840, 3360, 1335, 255}, u"JustifyTotalAmount"_s, u"1"_s, justify},
        {u"txtCustomer"_s, Kind::Text, {240, 2760, 1935, 315}, u"Customer"_s, GetText(301, u"Customer ID"_s), {}},
        {u"chkCustomer"_s, Kind::Check, {2520, 2760, 1215, 375}, u"IncludeCustomer"_s, u"1"_s, include},
        {u"jCustomer"_s, Kind::Check, {3840, 2760, 1335, 375}, u"JustifyCustomer"_s, u"1"_s, justify},
        {u"txtService"_s, Kind::Text, {240, 5760, 1935, 315}, u"Service"_s, GetText(6501, u"Service"_s), {}},
        {u"txtAmount"_s, Kind::Text, {2520, 5760, 1935, 315}, u"Amount"_s, GetText(211, u"Amount"_s), {}},
        {u"txtVat"_s, Kind::Text, {240, 3960, 1215, 315}, u"Tax"_s, GetText(922, u"VAT"_s), {}},
        {u"txtVatPercent"_s, Kind::Text, {1560, 3960, 495, 315}, u"TaxValue"_s, u"0"_s, {}},
        {u"chkVat"_s, Kind::Check, {2520, 3960, 1215, 315}, u"IncludeTax"_s, u"0"_s, include},
        {u"jVat"_s, Kind::Check, {3840, 3960, 1335, 315}, u"JustifyVat"_s, u"1"_s, justify},
        {u"txtDate"_s, Kind::Text, {240, 4560, 1935, 285}, u"Date"_s, GetText(960, u"Date"_s), {}},
        {u"chkDate"_s, Kind::Check, {2520, 4560, 1215, 375}, u"IncludeDate"_s, u"0"_s, include},
        {u"jDate"_s, Kind::Check, {3840, 4560, 1455, 375}, u"JustifyDate"_s, u"1"_s, justify},
        {u"txtFooter"_s, Kind::MultiLineText, {240, 6480, 4455, 795}, u"Footer"_s, defaultFooterText(), {}},
        {u"chkFooter"_s, Kind::Check, {4800, 6360, 1575, 435}, u"IncludeFooter"_s, u"1"_s, GetText(917, u"Include Footer"_s)},
        {u"cbPrinter"_s, Kind::Printer, {240, 360, 2055, 315}, u"Printer"_s, {}, {}},
    };
    // Labels have a position but no size. Most stand 240 twips above their box, as "Label3" at
    // 1920 does over "txtBill" at 2160, so a box that moves needs its label moved too. "Label8" is
    // the percent sign to the right of the tax percent box, which ends at 1560 + 495 = 2055.
    d.labels = {
        {u"Label9"_s, {240, 120}, GetText(3362, u"Printer"_s)},
        {u"Label10"_s, {2400, 120}, GetText(901, u"Columns"_s)},
        {u"Label11"_s, {3360, 120}, GetText(902, u"Left Indent"_s)},
        {u"Label1"_s, {240, 840}, GetText(903, u"Header"_s)},
        {u"Label3"_s, {240, 1920}, GetText(906, u"Bill No"_s)},
        {u"Label12"_s, {240, 2520}, GetText(909, u"Customer ID Caption"_s)},
        {u"Label7"_s, {240, 3120}, GetText(910, u"Total Amount Tax Inclusive"_s)},
        {u"Label6"_s, {240, 3720}, GetText(911, u"Sales Tax Caption and %"_s)},
        {u"Label8"_s, {2160, 3960}, u"%"_s},
        {u"Label4"_s, {240, 4920}, GetText(912, u"Services Caption"_s)},
        {u"Label5"_s, {240, 5520}, GetText(913, u"Service Description Caption"_s)},
        {u"Label17"_s, {2520, 5520}, GetText(914, u"Amount Caption"_s)},
        {u"Label2"_s, {240, 6240}, GetText(916, u"Footer"_s)},
        {u"lblDate"_s, {240, 4320}, GetText(959, u"Date Caption"_s)},
    };
    // A row gives the font's section, the boxes that show it, and the name, rectangle and caption
    // of its button. A new details box belongs in the "FontDetails" list; "txtBill" must stay
    // there, because ReceiptPrinting asks for the details font through it.
    d.fonts = {
        {u"FontHeader"_s, {u"txtHeader"_s}, u"cmdHeaderFont"_s, {4800, 1440, 1575, 435}, GetText(905, u"Header Font"_s)},
        {u"FontFooter"_s, {u"txtFooter"_s}, u"cmdFooterFont"_s, {4800, 6840, 1575, 435}, GetText(918, u"Footer Font"_s)},
        {u"FontDetails"_s,
         {u"txtBill"_s, u"txtCustomer"_s, u"txtTotalAmount"_s, u"txtVat"_s, u"txtServices"_s, u"txtService"_s,
          u"txtAmount"_s, u"txtDate"_s},
         u"cmdDetailsFont"_s, {4800, 5640, 1575, 435}, GetText(915, u"Details Font"_s)},
    };
    // Both buttons share one row: OK ends at 1560 + 1335 = 2895, before Cancel starts at 3240, and
    // the row ends at 7995, within the height of 8145.
    d.okTwips = {1560, 7680, 1335, 315};
    d.cancelTwips = {3240, 7680, 1335, 315};
    return d;
}

} // namespace ov::console
