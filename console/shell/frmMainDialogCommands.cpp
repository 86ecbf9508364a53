/*
 * Connects menu items and toolbar buttons to the desk dialogs and gathers what each dialog needs
 * from the workstation list. A toolbar click arrives as a key, is looked up in a table and then
 * runs the matching menu item's handlers, so both routes share one piece of code. The handlers
 * take the current row only if it is also selected, and read bill number and customer from the
 * columns that the status field settings assign. The menus and toolbar must exist before
 * connectDialogCommands runs.
 */
#include "console/shell/frmMain.h"

#include "common/automation/Conversions.h"
#include "console/dialogs/frmEditBill.h"
#include "console/dialogs/frmOpenApps.h"
#include "console/dialogs/frmOrderedServices.h"
#include "console/dialogs/frmSendHtmlMessage.h"
#include "console/dialogs/frmServices.h"
#include "console/dialogs/frmWsStatusOptions.h"
#include "console/shell/ConsoleGlobals.h"
#include "console/shell/ConsoleWindows.h"
#include "console/shell/MainWindowDialogHost.h"
#include "console/shell/StatusListView.h"

#include <array>

namespace ov::console {
namespace {

// A toolbar button runs the command of a menu item. Those marked run only
// while that item is enabled; the others run even when it is disabled.
struct ToolbarCommand {
    const char* key;
    const char* menuItem;
    // True makes the button follow the menu item's enabled state; false lets it run regardless.
    bool onlyWhenEnabled;
};

// Keys must be unique, because the search stops at the first match. An entry whose menu item
// cannot be found does nothing.
constexpr std::array<ToolbarCommand, 12> toolbarCommands = {{
    {"Logon User", "mnuWorkstationLogon", true},
    {"LogonVisitor", "mnuWorkstationLogonVisitor", false},
    {"LogoffAndEnable", "mnuWorkstationLogoffAndEnable", true},
    {"LogoffAndDisable", "mnuWorkstationLogoffAndDisable", true},
    {"Customers", "mnuNewCustomer", false},
    {"SendMessage", "mnuWorkstationSendMessage", false},
    {"Shift", "mnuNewShift", false},
    {"ShiftClose", "mnuCloseShift", true},
    {"CleanUp", "mnuWorkstationCleanUp", false},
    {"Shutdown", "mnuWorkstationShutdown", true},
    {"Exit", "mnuFileClose", false},
    {"About", "mnuHelpAbout", false},
}};

// Opens its dialog directly, as it stands for no menu item.
const QString ordersKey = QStringLiteral("Orders");

// The command's handlers run whether or not the item is enabled.
void runMenuCommand(QAction* item)
{
    // Emitting the signal directly leaves the enabled check to the caller. It also passes on the
    // checked state unchanged, where QAction::trigger() would first flip a checkable item.
    emit item->triggered(item->isChecked());
}

const StatusFieldSetting* fieldSetting(const char* id)
{
    // Callers must test the result for null before reading a position from it.
    return gStatusFieldSettings.find(QString::fromLatin1(id));
}

} // namespace

// Call it once: a second call would connect everything again, and each command would then run
// twice.
void frmMain::connectDialogCommands()
{
    const auto on = [this](const char* item, void (frmMain::*handler)()) {
        connect(menuItem(QString::fromLatin1(item)), &QAction::triggered, this, handler);
    };
    on("mnuWorkstationSendMessage", &frmMain::mnuWorkstationSendMessage_Click);
    on("mnuWorkstationEditBill", &frmMain::mnuWorkstationEditBill_Click);
    on("mnuWorkstationService", &frmMain::mnuWorkstationService_Click);
    on("mnuWorkstationOpenApps", &frmMain::mnuWorkstationOpenApps_Click);
    connect(menuItem(QStringLiteral("mnuWSStatusOptions")), &QAction::triggered, this,
            [] { ConsoleWindows::wsStatusOptions().ShowForm(QStringLiteral("cmdShowOptions"), 0); });
    connect(this, &frmMain::ordersRequested, this,
            [] { ConsoleWindows::orderedServices().ShowForm(QStringLiteral("cmdView"), 0); });
    // An action without data gives an empty key, which matches no command and is ignored.
    connect(toolBar_, &QToolBar::actionTriggered, this,
            [this](QAction* button) { tbToolBar_ButtonClick(button->data().toString()); });
}

void frmMain::tbToolBar_ButtonClick(const QString& key)
{
    if (key == ordersKey) {
        ConsoleWindows::orderedServices().ShowForm(QStringLiteral("cmdView"), 0);
        return;
    }
    for (const ToolbarCommand& command : toolbarCommands) {
        if (key != QLatin1String(command.key))
            continue;
        QAction* item = menuItem(QString::fromLatin1(command.menuItem));
        // With mnuCloseShift disabled, ShiftClose does nothing, whereas Shift runs mnuNewShift
        // even when that item is disabled.
        if (item && (item->isEnabled() || !command.onlyWhenEnabled))
            runMenuCommand(item);
        return;
    }
}

// The dialog reads the selection itself; afterwards the command states are
// evaluated again, as after a click on the current row.
void frmMain::mnuWorkstationSendMessage_Click()
{
    ConsoleWindows::sendHtmlMessage().ShowForm(QStringLiteral("cmdShowDialog"));
    // With no current row the key is empty, so handlers of rowClicked must accept an empty key.
    emit lvWsStatus()->rowClicked(ConsoleWindows::dialogHost().workstationList().currentKey());
}

void frmMain::mnuWorkstationEditBill_Click()
{
    const QString key = selectedCurrentKey();
    // Bill 0 stands for no usable row as well as for a row without a readable bill number.
    ConsoleWindows::editBill().ShowForm(QStringLiteral("cmdEditBill"), key.isEmpty() ? 0 : currentBillNumber(key));
}

void frmMain::mnuWorkstationService_Click()
{
    const QString key = selectedCurrentKey();
    QString customer;
    std::int32_t bill = 0;
    // Without a selected current row the dialog still opens, with bill 0 and an empty key and
    // customer.
    if (!key.isEmpty()) {
        bill = currentBillNumber(key);
        // The customer column can be moved by the settings, so its position is looked up on each
        // call. A missing cell becomes an empty name.
        if (const StatusFieldSetting* field = fieldSetting("displaycustomerfield"))
            customer = ConsoleWindows::dialogHost().workstationList().cellText(key, field->Position).value_or(QString());
    }
    ConsoleWindows::services().ShowForm(QStringLiteral("cmdService"), bill, key, QString(), 0, customer);
}

// The workstation is asked for a fresh list of its windows; the page shows
// whatever the server holds when it loads, without waiting for the answer.
void frmMain::mnuWorkstationOpenApps_Click()
{
    const QString key = selectedCurrentKey();
    if (!key.isEmpty() && gServerWorkstations) {
        const DispatchResult station = gServerWorkstations->get(QStringLiteral("Item"), {Variant(key)});
        // The lookup may fail, return something other than an object, or return a null object.
        // Each case skips the request, and the page below opens all the same.
        if (station.ok() && station.value().isObject() && station.value().asObject())
            station.value().asObject()->call(QStringLiteral("GetOpenApplications"));
    }
    ConsoleWindows::openApps().ShowForm(QStringLiteral("ShowApp"), key);
}

QString frmMain::selectedCurrentKey()
{
    const WorkstationList& list = ConsoleWindows::dialogHost().workstationList();
    const QString key = list.currentKey();
    // A row can be current without being selected, for instance after a Ctrl-click that deselects
    // it. Such a row counts as no choice and gives an empty key.
    return !key.isEmpty() && list.isSelected(key) ? key : QString();
}

std::int32_t frmMain::currentBillNumber(const QString& key)
{
    const StatusFieldSetting* field = fieldSetting("displaybillidfield");
    if (!field)
        return 0;
    const WorkstationList& list = ConsoleWindows::dialogHost().workstationList();
    const std::optional<QString> cell = list.cellText(key, field->Position);
    // No cell and text that does not convert to a number both end as 0, the same result as a
    // missing field setting.
    return cell ? toLong(Variant(*cell)).value_or(0) : 0;
}

} // namespace ov::console
