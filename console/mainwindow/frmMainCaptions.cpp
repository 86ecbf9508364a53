/*
 * Holds the texts of the main window's frame in one constant table and writes them onto the live
 * window. For each row, applyCaptions finds the element through elementOf, asks the caller's
 * lookup for the text under the row's number, and hands the result to assign, which picks the Qt
 * setter from the object's real type. The menus, labels, buttons and panels must exist before this
 * runs, since a row without its element is passed over silently. No state is kept between calls.
 */
#include "console/mainwindow/frmMainCaptions.h"

#include "console/mainwindow/frmMain.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

#include <array>

namespace ov::console {
namespace {

using enum CaptionProperty;

// An index of -1 marks an element found by its name alone. Indexes may have gaps, as in
// mnuViewArrangeIcons, which goes from 2 to 4, so a row carries the element's real index and not a
// running count. Numbers may repeat: 7020 serves three Payment items. A button with both a caption
// and a tooltip takes two rows. Adding or removing a row means changing the 89 too.
constexpr std::array<CaptionRow, 89> rows = {{
    {"frmMain", -1, Caption, 800, "Orvane"},
    {"lblMain", -1, Caption, 801, "Da Rade"},
    {"lblNewCard", -1, Caption, 7023, "Customer Tickets"},
    {"lblOpenBills", -1, Caption, 803, "Open Bills"},
    {"mnuFile", -1, Caption, 150, "File"},
    {"mnuFileClose", -1, Caption, 151, "Exit"},
    {"mnuView", -1, Caption, 152, "View"},
    {"mnuViewNewCard", -1, Caption, 153, "View Customer Tickets Pane"},
    {"mnuViewOpenBills", -1, Caption, 154, "Open Bills Pane"},
    {"mnuWSStatusOptions", -1, Caption, 6520, "Workstation Status Options"},
    {"mnuListViewMode", 0, Caption, 268, "Large Icons"},
    {"mnuListViewMode", 1, Caption, 269, "Small Icons"},
    {"mnuListViewMode", 2, Caption, 270, "List"},
    {"mnuListViewMode", 3, Caption, 5014, "Details"},
    {"mnuViewArrangeIconsGr", -1, Caption, 267, "Arrange Icons"},
    {"mnuViewArrangeIcons", 0, Caption, 210, "by Name"},
    {"mnuViewArrangeIcons", 1, Caption, 264, "by State"},
    {"mnuViewArrangeIcons", 2, Caption, 271, "by Logon Time"},
    {"mnuViewArrangeIcons", 4, Caption, 266, "Auto Arrange"},
    {"mnuViewOptions", -1, CaptionWithDots, 215, "Options"},
    {"mnuViewReceipt", -1, CaptionWithDots, 265, "Receipt Settings"},
    {"mnuViewPrepaidCardSettings", -1, CaptionWithDots, 217, "Tickets Settings"},
    {"mnuToolbars", -1, Caption, 218, "Toolbars"},
    {"mnuViewToolbar", -1, Caption, 219, "Toolbar"},
    {"mnuViewStatusBar", -1, Caption, 220, "Status Bar"},
    {"mnuToolbarCustomize", -1, Caption, 221, "Customize"},
    {"mnuWorkstation", -1, Caption, 2041, "Workstation"},
    {"mnuWorkstationLogonVisitor", -1, Caption, 224, "Logon Visitor"},
    {"mnuWorkstationLogon", -1, Caption, 225, "Logon Member"},
    {"mnuWorkstationLogoffAndEnable", -1, Caption, 226, "Logoff & Enable"},
    {"mnuWorkstationLogoffAndDisable", -1, Caption, 227, "Logoff & Disable"},
    {"mnuWorkstationLogoff", -1, Caption, 228, "Log Off"},
    {"mnuWorkstationEnable", -1, Caption, 229, "Enable"},
    {"mnuWorkstationDisable", -1, Caption, 230, "Disable"},
    {"mnuWorkstationSendMessage", -1, Caption, 231, "Send Message"},
    {"mnuWorkstationEditBill", -1, Caption, 5025, "Edit Bill"},
    {"mnuWorkstationService", -1, Caption, 5022, "Add Service"},
    {"mnuWorkstationPaid", -1, Caption, 7020, "Payment"},
    {"mnuWorkstaionCredit", -1, Caption, 651, "Allow Credit"},
    {"mnuWorkstationOpenApps", -1, Caption, 6300, "Open Applications List"},
    {"mnuCloseActive", -1, Caption, 1028, "Close Active Application"},
    {"mnuWorkstationCleanUp", -1, Caption, 1029, "Close All Applications"},
    {"mnuWorkstationEnableCtrlAltDel", -1, Caption, 238, "Enable CtrlAltDel"},
    {"mnuWorkstationDisableCtrlAltDel", -1, Caption, 239, "Disable CtrlAltDel"},
    {"mnuCloseClient", -1, Caption, 240, "Close Workstation"},
    {"mnuWorkstationRestart", -1, Caption, 241, "Restart"},
    {"mnuWorkstationShutdown", -1, Caption, 242, "Shutdown"},
    {"mnuCustomerEdit", -1, Caption, 5005, "Edit"},
    {"mnuCustomerBillingHistory", -1, Caption, 2646, "Billing History"},
    {"mnuCustomerPayment", -1, Caption, 7020, "Payment"},
    {"mnuOpenBillsPayment", -1, Caption, 7020, "Payment"},
    {"mnuOpenBillsClose", -1, Caption, 7015, "Close Bill"},
    {"mnuOpenBillsPrint", -1, Caption, 7016, "Print"},
    {"mnuOpenBillsContinue", -1, Caption, 7018, "Continue on..."},
    {"mnuCardLogon", -1, Caption, 253, "Logon on..."},
    {"mnuRecentBillsReopen", -1, Caption, 1018, "Reopen Bill"},
    {"mnuShifts", -1, Caption, 256, "Shifts"},
    {"mnuNewShift", -1, Caption, 257, "New Shift"},
    {"mnuCloseShift", -1, Caption, 258, "Close Shift"},
    {"mnuHelp", -1, Caption, 259, "Help"},
    {"mnuHelpAbout", -1, Caption, 262, "About"},
    {"mnuWorkstationDelMyDocs", -1, Caption, 2087, "Delete My Docs"},
    {"mnuWorkstationDelIECache", -1, Caption, 2088, "Delete IE Cache"},
    {"mnuWorkstationDelIEHistory", -1, Caption, 2089, "Delete IE History"},
    {"mnuCustomers", -1, Caption, 807, "Customer Accounts"},
    {"mnuNewCustomer", -1, Caption, 304, "New Customer"},
    {"mnuRedeemPoints", -1, Caption, 5047, "Redeem points"},
    {"tbToolBar", 2, Caption, 225, "Logon Member"},
    {"tbToolBar", 3, Caption, 224, "Logon Visitor"},
    {"tbToolBar", 4, Caption, 321, "Logoff-Enable"},
    {"tbToolBar", 5, Caption, 303, "Logoff-Disable"},
    {"tbToolBar", 7, Caption, 304, "New Customer"},
    {"tbToolBar", 9, Caption, 231, "Send Message"},
    {"tbToolBar", 11, Caption, 306, "New Shift"},
    {"tbToolBar", 12, Caption, 258, "Close Shift"},
    {"tbToolBar", 16, Caption, 309, "View Orders"},
    {"tbToolBar", 2, ToolTip, 310, "Logon a Member Customer"},
    {"tbToolBar", 3, ToolTip, 311, "Create and logon a visitor account"},
    {"tbToolBar", 4, ToolTip, 312, "Logoff current user and Enable workstation"},
    {"tbToolBar", 5, ToolTip, 313, "Logoff current user and Disable workstation"},
    {"tbToolBar", 7, ToolTip, 314, "Create new member customer account"},
    {"tbToolBar", 9, ToolTip, 315, "Send Message to customer on the workstation"},
    {"tbToolBar", 11, ToolTip, 316, "Shift changeover: Close current and open new shift"},
    {"tbToolBar", 12, ToolTip, 317, "Close the current shift"},
    {"tbToolBar", 14, ToolTip, 318, "Close all applications on the workstation"},
    {"tbToolBar", 16, ToolTip, 309, "View Orders"},
    {"sbStatusBar", 1, Text, 216, "No Active Shift"},
    {"sbStatusBar", 4, Text, 331, "Order Request"},
    {"sbStatusBar", 3, ToolTip, 332, "View all Order Request"},
}};

// The element a row names: the window, a toolbar button by its designed
// position, a status panel by its number, or a child by its name.
QObject* elementOf(frmMain& window, const CaptionRow& row)
{
    const QString name = QString::fromLatin1(row.element);
    // findChild looks only at descendants, so the window itself has to be answered here.
    if (name == QLatin1String("frmMain"))
        return &window;
    if (name == QLatin1String("tbToolBar"))
        return window.toolButtonAt(row.index);
    // An index outside 1 to 6 gives null, which the caller skips, and never reaches statusPanel.
    if (name == QLatin1String("sbStatusBar"))
        return row.index >= 1 && row.index <= 6 ? window.statusPanel(row.index) : nullptr;
    // A control array member is a child whose object name ends in its index: mnuListViewMode with
    // 0 is looked up as mnuListViewMode0, while mnuFile with -1 keeps its plain name. Zero is a
    // valid member, hence the test for below zero. The search covers all levels of children and
    // gives null when no name matches.
    return window.findChild<QObject*>(row.index < 0 ? name : name + QString::number(row.index));
}

// Only ToolTip is told apart here; the other three properties share one path, as any dots are
// already in the text.
void assign(QObject* element, CaptionProperty property, const QString& text)
{
    auto* action = qobject_cast<QAction*>(element);
    // A menu is a widget and not an action, so its title is set through the action that stands for
    // it. Without this step it would fall through to setWindowTitle, and its entry in the menu bar
    // would keep the old text.
    if (auto* menu = qobject_cast<QMenu*>(element))
        action = menu->menuAction();
    auto* widget = qobject_cast<QWidget*>(element);
    if (property == ToolTip) {
        if (action)
            action->setToolTip(text);
        else if (widget)
            widget->setToolTip(text);
        // Leaving here keeps a tooltip row from overwriting the caption set by an earlier row.
        return;
    }
    // The narrower type is tested first: a QLabel is a QWidget too, so asking for the widget
    // earlier would set a window title in place of the label's text.
    if (action)
        action->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(element))
        label->setText(text);
    else if (widget)
        widget->setWindowTitle(text);
}

} // namespace

// The span points into the constant table, which lasts as long as the program, so a caller may
// keep it.
std::span<const CaptionRow> mainWindowCaptions()
{
    return rows;
}

void applyCaptions(frmMain& window, const TextLookup& lookup)
{
    for (const CaptionRow& row : rows) {
        QObject* element = elementOf(window, row);
        if (!element)
            continue;
        // The built-in text goes along with the number so that the lookup can fall back on it.
        QString text = lookup(row.number, QString::fromLatin1(row.text));
        // The dots come after the lookup, so looked-up texts should not carry them: "Options"
        // under 215 becomes "Options...".
        if (row.property == CaptionWithDots)
            text += QStringLiteral("...");
        assign(element, row.property, text);
    }
}

} // namespace ov::console
