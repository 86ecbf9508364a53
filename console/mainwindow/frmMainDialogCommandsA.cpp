// The Workstation menu's logon, payment and credit commands and View > Options.
#include "console/mainwindow/frmMain.h"

#include "console/dialogs/frmLogonCustomer.h"
#include "console/dialogs/frmOptions.h"
#include "console/dialogs/frmPrepaidCards.h"
#include "console/app/ConsoleGlobals.h"
#include "console/app/ConsoleWindows.h"
#include "console/statuslist/StatusListView.h"
#include "console/commands/WorkstationDialogCommands.h"

namespace ov::console {

// Each connection has the window as its context object, so it ends with the window and the
// captured pointer is not used afterwards. The list and the dialog are fetched when the item is
// triggered, not here.
void frmMain::connectDialogCommandsA()
{
    connect(menuItem(QStringLiteral("mnuWorkstationLogonVisitor")), &QAction::triggered, this,
            [this] { WorkstationDialogCommands::logonVisitor(*lvWsStatus(), ConsoleWindows::prepaidCards()); });
    connect(menuItem(QStringLiteral("mnuWorkstationLogon")), &QAction::triggered, this,
            [this] { WorkstationDialogCommands::logonMember(*lvWsStatus(), ConsoleWindows::logonCustomer()); });
    connect(menuItem(QStringLiteral("mnuWorkstationPaid")), &QAction::triggered, this, &frmMain::wsPayment);
    // The caption table spells this item's name the same way, so a change of spelling has to be
    // made in both places.
    connect(menuItem(QStringLiteral("mnuWorkstaionCredit")), &QAction::triggered, this, &frmMain::AllowCredit);
    connect(menuItem(QStringLiteral("mnuViewOptions")), &QAction::triggered, this,
            [] { ConsoleWindows::options().ShowForm(QStringLiteral("ShowOptions")); });
}

// The pane's active list, its visibility and the tree's selection stay as they are.
void frmMain::showCustomerAccounts()
{
    // The customer clicks in this page are handled only while ActiveList is 4, which the caller
    // has to see to.
    ovBrowser_->open(PageAddress(consolePageSite(), QStringLiteral("/OVM/OVCustomers.asp")), {false, authorizationHeader()});
}

} // namespace ov::console
