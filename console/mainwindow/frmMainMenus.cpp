/*
 * Builds the menu bar from one flat table and finds its entries again by name. createMenus walks
 * the rows in order and uses their depth to decide which open menu takes each one; the name
 * becomes the object name, which menuItem and menu search for. The rest of the window reaches its
 * commands through these two, so the rows must exist before a handler is connected or an entry
 * enabled.
 */
#include "console/mainwindow/frmMain.h"

#include <QMenuBar>

#include <array>
#include <vector>

namespace ov::console {
namespace {

// Bits that combine in one row: Checkable | Checked is 24, Menu | Hidden is 5. Menu is tested
// before Separator, and a row with neither becomes a plain command.
enum MenuFlag : unsigned { Menu = 1, Separator = 2, Hidden = 4, Checkable = 8, Checked = 16 };

// The menu bar in order: depth 0 is a menu of the bar. A number is the
// caption's message number (the caption routine looks it up); 0 marks a caption
// that stays as written here.
struct MenuEntry {
    // 1 is an entry of a bar menu, 2 an entry of a submenu. A row may lie at most one level below
    // the nearest menu row that is still open.
    int depth;
    // The key for menuItem and menu. Callers spell it out as text, so a changed name must change
    // there too, odd spellings included; the compiler does not notice a mismatch.
    const char* name;
    std::int16_t number;
    const char* text;
    unsigned flags;
};

// Order is meaning here: a row belongs to the last menu above it that is one level higher.
// Numbered names such as mnuListViewMode0 to mnuListViewMode3 follow the index the code uses, and
// the separator mnuViewArrangeIcons3 has a name because the arrange entries are collected by
// number. A hidden menu such as mnuOpenBills stays off the bar but can still pop up by itself.
constexpr MenuEntry menuEntries[] = {
    {0, "mnuFile", 150, "File", Menu},
    {1, "mnuFileClose", 151, "Exit", 0},
    {0, "mnuView", 152, "View", Menu},
    {1, "mnuViewNewCard", 153, "View Customer Tickets Pane", Checkable},
    {1, "mnuViewOpenBills", 154, "Open Bills Pane", Checkable},
    {1, "", 0, "", Separator},
    {1, "mnuListViewMode0", 268, "Large Icons", Checkable},
    {1, "mnuListViewMode1", 269, "Small Icons", Checkable},
    {1, "mnuListViewMode2", 270, "List", Checkable},
    {1, "mnuListViewMode3", 5014, "Details", Checkable},
    {1, "", 0, "", Separator},
    {1, "mnuViewArrangeIconsGr", 267, "Arrange Icons", Menu},
    {2, "mnuViewArrangeIcons0", 210, "by Name", Checkable},
    {2, "mnuViewArrangeIcons1", 264, "by State", Checkable},
    {2, "mnuViewArrangeIcons2", 271, "by Logon Time", Checkable},
    {2, "mnuViewArrangeIcons3", 0, "", Separator},
    {2, "mnuViewArrangeIcons4", 266, "Auto Arrange", Checkable},
    {1, "", 0, "", Separator},
    {1, "mnuViewRefresh", 0, "Refresh ", Hidden},
    {1, "mnuViewOptions", 215, "Options", 0},
    {1, "mnuWSStatusOptions", 6520, "Workstation Status Options", 0},
    {1, "mnuViewReceipt", 265, "Receipt Settings", 0},
    {1, "mnuViewPrepaidCardSettings", 217, "Tickets Settings", 0},
    {1, "", 0, "", Separator},
    {1, "mnuToolbars", 218, "Toolbars", Menu},
    {2, "mnuViewToolbar", 219, "Toolbar", Checkable | Checked},
    {2, "mnuViewStatusBar", 220, "Status Bar", Checkable | Checked},
    {2, "", 0, "", Separator},
    {2, "mnuToolbarCustomize", 221, "Customize", 0},
    {0, "mnuWorkstation", 2041, "Workstation", Menu},
    {1, "mnuQuickLogon", 0, "&Quick Logon", Hidden},
    {1, "", 0, "", Separator | Hidden},
    {1, "mnuWorkstationLogonVisitor", 224, "Logon Visitor", 0},
    {1, "mnuWorkstationLogon", 225, "Logon Member", 0},
    {1, "", 0, "", Separator},
    {1, "mnuWorkstationLogoffAndEnable", 226, "Logoff & Enable", 0},
    {1, "mnuWorkstationLogoffAndDisable", 227, "Logoff & Disable", 0},
    {1, "mnuWorkstationLogoff", 228, "Log Off", Hidden},
    {1, "mnuWorkstationEnable", 229, "Enable", Hidden},
    {1, "mnuWorkstationDisable", 230, "Disable", Hidden},
    {1, "", 0, "", Separator},
    {1, "mnuWorkstationSendMessage", 231, "Send Message", 0},
    {1, "", 0, "", Separator},
    {1, "mnuWorkstationEditBill", 5025, "Edit Bill", 0},
    {1, "mnuWorkstationService", 5022, "Add Service", 0},
    {1, "mnuWorkstationPaid", 7020, "Payment", 0},
    {1, "mnuWorkstaionCredit", 651, "Allow Credit", 0},
    {1, "", 0, "", Separator},
    {1, "mnuWorkstationOpenApps", 6300, "Open Applications List", 0},
    {1, "mnuCloseActive", 1028, "Close Active Application", 0},
    {1, "mnuWorkstationCleanUp", 1029, "Close All Applications", 0},
    {1, "mnuWorkstationsClean", 0, "Clean Up", Menu},
    {2, "mnuWorkstationDelMyDocs", 2087, "Delete My Docs", 0},
    {2, "mnuWorkstationDelIECache", 2088, "Delete IE Cache", 0},
    {2, "mnuWorkstationDelIEHistory", 2089, "Delete IE History", 0},
    {1, "", 0, "", Separator},
    {1, "mnuWorkstationEnableCtrlAltDel", 238, "Enable CtrlAltDel", 0},
    {1, "mnuWorkstationDisableCtrlAltDel", 239, "Disable CtrlAltDel", 0},
    {1, "", 0, "", Separator},
    {1, "mnuCloseClient", 240, "Close Workstation", 0},
    {1, "mnuWorkstationRestart", 241, "Restart", 0},
    {1, "mnuWorkstationShutdown", 242, "Shutdown", 0},
    {1, "mnumnWorkstationmnProperties", 0, "Properties", Hidden},
    {0, "mnuCustomer", 0, "C&ustomer", Menu | Hidden},
    {1, "mnuCustomerEdit", 5005, "Edit", 0},
    {1, "mnuCustomerBillingHistory", 2646, "Billing History", 0},
    {1, "mnuCustomerLine", 0, "", Separator},
    {1, "mnuCustomerPayment", 7020, "Payment", 0},
    {0, "mnuOpenBills", 0, "&Bills", Menu | Hidden},
    {1, "mnuOpenBillsPayment", 7020, "Payment", 0},
    {1, "mnuOpenBillsClose", 7015, "Close Bill", 0},
    {1, "mnuOpenBillsPrint", 7016, "Print", 0},
    {1, "", 0, "", Separator},
    {1, "mnuOpenBillsContinue", 7018, "Continue on...", Menu},
    {2, "mnuOpenBillsIdleWorkstations0", 0, "<none>", 0},
    {1, "mnuCardLogon", 253, "Logon on...", Menu},
    {2, "mnuCardIdleWorkstations0", 0, "<none>", 0},
    {0, "mnuRecentBills", 0, "Recent Bills", Menu | Hidden},
    {1, "mnuRecentBillsReopen", 1018, "Reopen Bill", 0},
    {0, "mnuCustomers", 807, "Customer Accounts", Menu},
    {1, "mnuNewCustomer", 304, "New Customer", 0},
    {1, "mnuRedeemPoints", 5047, "Redeem points", 0},
    {0, "mnuShifts", 256, "Shifts", Menu},
    {1, "mnuNewShift", 257, "New Shift", 0},
    {1, "mnuCloseShift", 258, "Close Shift", 0},
    {0, "mnuHelp", 259, "Help", Menu},
    {1, "mnuHelpContents", 0, "Contents", Hidden},
    {1, "mnuHelpSearchForHelpOn", 0, "Seach for Help on", Hidden},
    {1, "", 0, "", Separator | Hidden},
    {1, "mnuHelpAbout", 262, "About", 0},
};

} // namespace

void frmMain::createMenus()
{
    std::vector<QMenu*> open;
    for (const MenuEntry& entry : menuEntries) {
        // Closes the menus deeper than this row. After "Arrange Icons" at depth 1 the open menus
        // are View and Arrange Icons; its entries at depth 2 keep both, and the next row at depth
        // 1 cuts back to View. A row that skipped a level would get a null menu here.
        open.resize(static_cast<std::size_t>(entry.depth));
        const QString text = QString::fromUtf8(entry.text);
        QAction* action = nullptr;
        if (entry.flags & Menu) {
            // With no menu open the row is at depth 0 and goes on the bar itself. A row at depth 0
            // must therefore be a menu, since the other branches need an open one.
            QMenu* menu = open.empty() ? menuBar()->addMenu(text) : open.back()->addMenu(text);
            menu->setObjectName(QString::fromLatin1(entry.name));
            open.push_back(menu);
            // The flags below act on the menu's own action, so Hidden takes the whole menu off its
            // parent.
            action = menu->menuAction();
        } else if (entry.flags & Separator) {
            action = open.back()->addSeparator();
            action->setObjectName(QString::fromLatin1(entry.name));
        } else {
            action = open.back()->addAction(text);
            action->setObjectName(QString::fromLatin1(entry.name));
        }
        // Checkable goes before the mark, which only has a meaning on a checkable action.
        action->setCheckable(entry.flags & Checkable);
        action->setChecked(entry.flags & Checked);
        action->setVisible(!(entry.flags & Hidden));
    }
}

QAction* frmMain::menuItem(const QString& name) const
{
    // A menu's name is on the QMenu and not on its action, so menus are looked for first. For a
    // submenu the result is the action that opens it. An unknown name gives null.
    if (auto* menu = findChild<QMenu*>(name))
        return menu->menuAction();
    return findChild<QAction*>(name);
}

QMenu* frmMain::menu(const QString& name) const
{
    // Null for a plain command or an unknown name.
    return findChild<QMenu*>(name);
}

} // namespace ov::console
