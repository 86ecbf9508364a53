#include "console/mainwindow/frmMain.h"

#include "console/dialogs/frmEditBill.h"
#include "console/dialogs/frmOpenApps.h"
#include "console/dialogs/frmOptions.h"
#include "console/dialogs/frmOrderedServices.h"
#include "console/dialogs/frmSendHtmlMessage.h"
#include "console/dialogs/frmServices.h"
#include "console/dialogs/frmWsStatusOptions.h"
#include "console/context/ConsoleContext.h"
#include "console/app/ConsoleWindows.h"
#include "console/commands/CurrentRowCells.h"
#include "console/hub/HubClient.h"
#include "console/mainwindow/MainWindowDialogHost.h"
#include "console/statuslist/StatusListView.h"

#include <array>

namespace ov::console {
namespace {

// A toolbar button runs the command of a menu item. Those marked run only
// while that item is enabled; the others run even when it is disabled.
struct ToolbarCommand {
    const char* key;
    const char* menuItem;
    bool onlyWhenEnabled;
};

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

const QString ordersKey = QStringLiteral("Orders");

// The command's handlers run whether or not the item is enabled.
void runMenuCommand(QAction* item)
{
    emit item->triggered(item->isChecked());
}

// The current row's key, bill number and customer when that row is selected; nothing otherwise.
CurrentRowCells selectedCurrentRow()
{
    const CurrentRowCells row = CurrentRowCells::of(ConsoleWindows::dialogHost().workstationList(), consoleContext().statusFieldSettings);
    return row.selected ? row : CurrentRowCells();
}

} // namespace

void frmMain::connectDialogCommands()
{
    const auto on = [this](const char* item, void (frmMain::*handler)()) {
        connect(menuItem(QString::fromLatin1(item)), &QAction::triggered, this, [this, handler] {
            if (menusStandForChoice())
                (this->*handler)();
        });
    };
    on("mnuWorkstationSendMessage", &frmMain::mnuWorkstationSendMessage_Click);
    on("mnuWorkstationEditBill", &frmMain::mnuWorkstationEditBill_Click);
    on("mnuWorkstationService", &frmMain::mnuWorkstationService_Click);
    on("mnuWorkstationOpenApps", &frmMain::mnuWorkstationOpenApps_Click);
    connect(menuItem(QStringLiteral("mnuWSStatusOptions")), &QAction::triggered, this,
            [] { ConsoleWindows::wsStatusOptions().ShowForm(QStringLiteral("cmdShowOptions"), 0); });
    connect(menuItem(QStringLiteral("mnuViewOptions")), &QAction::triggered, this,
            [] { ConsoleWindows::options().ShowForm(QStringLiteral("ShowOptions")); });
    connect(this, &frmMain::ordersRequested, this,
            [] { ConsoleWindows::orderedServices().ShowForm(QStringLiteral("cmdView"), 0); });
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
    emit lvWsStatus()->rowClicked(ConsoleWindows::dialogHost().workstationList().currentKey());
}

void frmMain::mnuWorkstationEditBill_Click()
{
    ConsoleWindows::editBill().ShowForm(QStringLiteral("cmdEditBill"), selectedCurrentRow().billId);
}

void frmMain::mnuWorkstationService_Click()
{
    const CurrentRowCells row = selectedCurrentRow();
    ConsoleWindows::services().ShowForm(QStringLiteral("cmdService"), row.billId, row.key, QString(), 0, row.customer);
}

// The workstation is asked for a fresh list of its windows; the page shows
// whatever the server holds when it loads, without waiting for the answer.
void frmMain::mnuWorkstationOpenApps_Click()
{
    const QString key = selectedCurrentRow().key;
    if (!key.isEmpty())
        HubClient(consoleContext().serverWorkstations).Item(key).GetOpenApplications();
    ConsoleWindows::openApps().ShowForm(QStringLiteral("ShowApp"), key);
}

} // namespace ov::console
