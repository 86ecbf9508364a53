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

constexpr std::int16_t closingBillAllowed = -1;

} // namespace

MoneyCommands::MoneyCommands(StatusListView& list) : list_(list) {}

void MoneyCommands::connectMenu(const std::function<QAction*(const QString&)>& menuItem)
{
    connect(menuItem(u"mnuWorkstationLogonVisitor"_s), &QAction::triggered, this, &MoneyCommands::logonVisitor);
    connect(menuItem(u"mnuWorkstationLogon"_s), &QAction::triggered, this, &MoneyCommands::logonMember);
    connect(menuItem(u"mnuWorkstationPaid"_s), &QAction::triggered, this, &MoneyCommands::workstationPayment);
    connect(menuItem(u"mnuWorkstaionCredit"_s), &QAction::triggered, this, &MoneyCommands::allowCredit);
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
    if (consoleContext().shiftActive)
        ConsoleWindows::payment().ShowForm(u"AddPayment"_s, customerId, billId, billAmount, closingBillAllowed,
                                           QString());
}

} // namespace ov::console
