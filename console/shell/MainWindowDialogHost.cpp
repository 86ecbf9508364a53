/*
 * Passes calls on to the main window when there is one. Without it, actions do nothing and queries
 * return false, 0 or an empty byte array, so callers need no check of their own. Every method asks
 * main_() afresh and keeps no pointer afterwards.
 */
#include "console/shell/MainWindowDialogHost.h"

#include "console/shell/OperatorAuthorization.h"
#include "console/shell/frmMain.h"

namespace ov::console {

void MainWindowDialogHost::PrintBill(std::int32_t billId, double amount, const QString& customer)
{
    if (frmMain* main = main_())
        main->PrintBill(billId, amount, customer);
}

void MainWindowDialogHost::PrepaidCardPrint(const QString& customerId, const QString& password,
                                            const QString& customerGroup, double credit, double payment,
                                            std::int32_t expirationDays)
{
    if (frmMain* main = main_())
        main->PrepaidCardPrint(customerId, password, customerGroup, credit, payment, expirationDays);
}

void MainWindowDialogHost::RefreshBills()
{
    if (frmMain* main = main_())
        main->RefreshBills();
}

bool MainWindowDialogHost::mainPaneVisible() const
{
    const frmMain* main = main_();
    // The null test comes first, so the browser is not touched without a main window.
    return main && main->ovBrowser()->isVisible();
}

void MainWindowDialogHost::reloadMainPane()
{
    if (frmMain* main = main_())
        main->ovBrowser()->reload();
}

std::int32_t MainWindowDialogHost::activeList() const
{
    const frmMain* main = main_();
    return main ? main->ActiveList : 0;
}

void MainWindowDialogHost::showCustomerAccounts()
{
    if (frmMain* main = main_())
        main->showCustomerAccounts();
}

QByteArray MainWindowDialogHost::operatorAuthorization() const
{
    const frmMain* main = main_();
    // The qualified name is needed: inside this method the plain name would find the member
    // itself, not the free function.
    return main ? ov::console::operatorAuthorization(main->LoginEmployee, main->LoginPassword) : QByteArray();
}

} // namespace ov::console
