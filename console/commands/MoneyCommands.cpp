/*
 * Routes the money and logon menu items, and the payments that pages ask for, to their dialogs.
 * The four menu handlers hand the status list to WorkstationDialogCommands, which reads the
 * current row when the command runs. The two page payments get their customer and bill as
 * arguments and do not look at the list.
 */
#include "console/commands/MoneyCommands.h"

#include "console/context/ConsoleContext.h"
#include "console/app/ConsoleWindows.h"
#include "console/commands/WorkstationDialogCommands.h"
#include "console/dialogs/frmCredit.h"
#include "console/dialogs/frmCustomer.h"
#include "console/dialogs/frmLogonCustomer.h"
#include "console/dialogs/frmPayment.h"
#include "console/dialogs/frmPrepaidCards.h"
#include "console/statuslist/StatusListView.h"

#include <QAction>

namespace ov::console {
namespace {

using namespace Qt::StringLiterals;

// Goes in as the fifth argument of the payment dialog's ShowForm.
// WorkstationDialogCommands::wsPayment passes 0 in that place, so the two routes into the same
// dialog differ here.
constexpr std::int16_t closingBillAllowed = -1;

} // namespace

MoneyCommands::MoneyCommands(StatusListView& list) : list_(list) {}

void MoneyCommands::connectMenu(const std::function<QAction*(const QString&)>& menuItem, std::function<bool()> menuCurrent)
{
    // The inner handler copies menuCurrent and the member pointer because it runs long after this
    // call has returned. The test is made at each trigger, not at connection, and an empty
    // menuCurrent leaves the command unguarded.
    const auto on = [&](const QString& item, void (MoneyCommands::*command)()) {
        connect(menuItem(item), &QAction::triggered, this, [this, menuCurrent, command] {
            if (!menuCurrent || menuCurrent())
                (this->*command)();
        });
    };
    on(u"mnuWorkstationLogonVisitor"_s, &MoneyCommands::logonVisitor);
    on(u"mnuWorkstationLogon"_s, &MoneyCommands::logonMember);
    on(u"mnuWorkstationPaid"_s, &MoneyCommands::workstationPayment);
    on(u"mnuWorkstaionCredit"_s, &MoneyCommands::allowCredit);
}

void MoneyCommands::logonVisitor()
{
    WorkstationDialogCommands::logonVisitor(list_, ConsoleWindows::prepaidCards());
}

void MoneyCommands::logonMember()
{
    WorkstationDialogCommands::logonMember(list_, ConsoleWindows::logonCustomer());
}

void MoneyCommands::workstationPayment()
{
    WorkstationDialogCommands::wsPayment(list_, ConsoleWindows::payment());
}

void MoneyCommands::allowCredit()
{
    WorkstationDialogCommands::AllowCredit(list_, ConsoleWindows::credit());
}

void MoneyCommands::customerPayment(const QString& customerId, const QString& customerGroup)
{
    ConsoleWindows::customer().CustomerPayment(customerId, customerGroup);
}

void MoneyCommands::billPayment(const QString& customerId, std::int32_t billId, double billAmount)
{
    // Without an open shift the request is dropped with no message. The flag is the console's own
    // copy, which ShiftCommands::refresh updates from the hub; the hub is not asked here.
    if (consoleContext().shiftActive)
        ConsoleWindows::payment().ShowForm(u"AddPayment"_s, customerId, billId, billAmount, closingBillAllowed,
                                           QString());
}

} // namespace ov::console
