/*
 * Opens the money and logon dialogs with what the current row supplies. Payment and credit read
 * the row through CurrentRowCells and heed its selection; the two logons pass on the current key
 * alone, selected or not.
 */
#include "console/commands/WorkstationDialogCommands.h"

#include "console/dialogs/frmCredit.h"
#include "console/dialogs/frmLogonCustomer.h"
#include "console/dialogs/frmPayment.h"
#include "console/dialogs/frmPrepaidCards.h"
#include "console/context/ConsoleContext.h"
#include "console/commands/CurrentRowCells.h"

namespace ov::console::WorkstationDialogCommands {
namespace {

// Differs from bill 0, which AllowCredit passes for a row that is not selected.
constexpr std::int32_t noBill = -1;
// A marker in the credit argument, not an amount: it stands for the customer's own credit.
const Currency ownCredit = Currency::fromWhole(-2);

} // namespace

void wsPayment(const WorkstationList& list, frmPayment& payment)
{
    const CurrentRowCells row = CurrentRowCells::of(list, consoleContext().statusFieldSettings);
    if (!consoleContext().shiftActive || !row.selected)
        return;
    // No amount is offered: 0 goes in where MoneyCommands::billPayment passes the bill's amount.
    payment.ShowForm(QStringLiteral("AddPayment"), row.customer, row.billId, 0, 0, QString());
}

void AllowCredit(const WorkstationList& list, frmCredit& credit)
{
    const CurrentRowCells row = CurrentRowCells::of(list, consoleContext().statusFieldSettings);
    // The dialog opens in either case. Bill 0 also results when a selected row's bill cell does
    // not convert.
    credit.ShowForm(QStringLiteral("AllowCredit"), row.selected ? row.billId : 0, 0);
}

void logonVisitor(const WorkstationList& list, frmPrepaidCards& prepaidCards)
{
    prepaidCards.ShowForm(QStringLiteral("cmdLogon"), list.currentKey());
}

void logonMember(const WorkstationList& list, frmLogonCustomer& logonCustomer)
{
    logonCustomer.ShowForm(QStringLiteral("cmdLogon"), QString(), QString(), ownCredit, Currency(), noBill,
                           list.currentKey());
}

} // namespace ov::console::WorkstationDialogCommands
