// The main window's payment and credit routines: each opens the payment or
// the credit dialog for the right bill or customer; the dialog's page does the work.
#include "console/mainwindow/frmMain.h"

#include "console/dialogs/frmCustomer.h"
#include "console/dialogs/frmPayment.h"
#include "console/app/ConsoleGlobals.h"
#include "console/app/ConsoleWindows.h"
#include "console/statuslist/StatusListView.h"
#include "console/commands/WorkstationDialogCommands.h"

namespace ov::console {
namespace {

constexpr std::int16_t closingBillAllowed = -1;

} // namespace

void frmMain::wsPayment()
{
    WorkstationDialogCommands::wsPayment(*lvWsStatus(), ConsoleWindows::payment());
}

void frmMain::AllowCredit()
{
    WorkstationDialogCommands::AllowCredit(*lvWsStatus(), ConsoleWindows::credit());
}

// The same payment into the account as the customer account dialog takes.
void frmMain::CustomerPayment(const QString& customerId, const QString& customerGroup)
{
    ConsoleWindows::customer().CustomerPayment(customerId, customerGroup);
}

// The amount paid so far stays with the page; the bill's amount is offered.
void frmMain::BillPayment(const QString& customerId, std::int32_t billId, double billAmount, double)
{
    if (gShiftActive)
        ConsoleWindows::payment().ShowForm(QStringLiteral("AddPayment"), customerId, billId, billAmount,
                                           closingBillAllowed, QString());
}

// The open-bills pane follows bill changes through the other callbacks.
void frmMain::UpdateBill(std::int32_t, const QString&, const QString&, AutomationDate, std::int32_t, double, double,
                         double, bool, std::int32_t)
{
}

} // namespace ov::console
