// The customer commands of the main pane's customer accounts view, its
// customer menu, and the Customers menu of the menu bar.
#include "console/mainwindow/frmMain.h"

#include "console/dialogs/frmCustomer.h"
#include "console/dialogs/frmCustomerID.h"
#include "console/dialogs/frmRedeemPoints.h"
#include "console/context/ConsoleContext.h"
#include "console/app/ConsoleWindows.h"

#include <QCursor>

namespace ov::console {
namespace {

// What the main pane shows while its page is the customer accounts list.
constexpr std::int32_t customerAccountsView = 4;

} // namespace

void frmMain::connectCustomerCommands()
{
    connect(ovBrowser_, &PageView::clicked, this, &frmMain::mainPaneClick);
    connect(ovBrowser_, &PageView::contextMenuAsked, this, &frmMain::mainPaneContextMenu);
    const auto entry = [this](const char* item, const char* command) {
        connect(menuItem(QString::fromLatin1(item)), &QAction::triggered, this,
                [this, command] { runCustomerMenuEntry(QString::fromLatin1(command)); });
    };
    entry("mnuCustomerEdit", "EditCustomer");
    entry("mnuCustomerBillingHistory", "BillingHistory");
    entry("mnuCustomerPayment", "CustomerPayment");
    connect(menuItem(QStringLiteral("mnuNewCustomer")), &QAction::triggered, this, &frmMain::CustomerAddNew);
    connect(menuItem(QStringLiteral("mnuRedeemPoints")), &QAction::triggered, this,
            [] { ConsoleWindows::customerID().ShowForm(QStringLiteral("CustomerFrom")); });
}

// The click goes on in the page whatever it ran here.
void frmMain::mainPaneClick(const PageSnapshot& page)
{
    if (ActiveList != customerAccountsView)
        return;
    SelectedCustomer.FindSelected(page);
    DoCustomerCommand();
}

// The browser's own menu never shows in the main pane (the view's policy).
void frmMain::mainPaneContextMenu(const PageSnapshot& page)
{
    if (ActiveList != customerAccountsView)
        return;
    SelectedCustomer.FindSelected(page);
    ShowCustomerMenu();
}

// Only a right click inside a customer's marker has a menu. The menu does not
// wait: its entries act on the reading taken here.
void frmMain::ShowCustomerMenu()
{
    if (SelectedCustomer.ValidObject)
        menu(QStringLiteral("mnuCustomer"))->popup(QCursor::pos());
}

void frmMain::runCustomerMenuEntry(const QString& command)
{
    if (!SelectedCustomer.ValidObject)
        return;
    SelectedCustomer.ValidCommand = true;
    SelectedCustomer.SelectedCommand = command;
    DoCustomerCommand();
}

void frmMain::DoCustomerCommand()
{
    if (!SelectedCustomer.ValidObject || !SelectedCustomer.ValidCommand)
        return;
    // Copies: a dialog's opening lets page events run, which may read again.
    const QString command = SelectedCustomer.SelectedCommand;
    const QString customerId = SelectedCustomer.CustomerID;
    if (command == QLatin1String("EditCustomer"))
        EditCustomer(customerId);
    else if (command == QLatin1String("BillingHistory"))
        BillingHistory(customerId);
    else if (command == QLatin1String("CustomerPayment"))
        CustomerPayment(customerId, SelectedCustomer.CustomerGroup);
    else if (command == QLatin1String("CustomerAddnew"))
        CustomerAddNew();
    else if (command == QLatin1String("cmdRedeemPoints"))
        ConsoleWindows::redeemPoints().ShowForm(QStringLiteral("cmdRedeem"), customerId);
}

void frmMain::CustomerAddNew()
{
    ConsoleWindows::customer().ShowForm(QStringLiteral("cmdAddNew"));
}

// The account dialog takes any text other than its own commands for a customer.
void frmMain::EditCustomer(const QString& customerId)
{
    ConsoleWindows::customer().ShowForm(customerId);
}

void frmMain::BillingHistory(const QString& customerId)
{
    const PageAddress address = PageAddress(consoleContext().pageSite(), QStringLiteral("/OVM/OVBillingHistory.asp"))
                                    .add(QStringLiteral("customer"), customerId);
    ConsoleWindows::customer().showPageOverWaitText(address, {false, authorizationHeader()});
}

} // namespace ov::console
