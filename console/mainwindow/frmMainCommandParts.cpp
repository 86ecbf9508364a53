// The parts of the main window that run its commands: the machine commands
// over the list's selection, the shift commands and the money and logon
// commands. The window's own names hand on to them.
#include "console/mainwindow/frmMain.h"

#include "console/commands/MoneyCommands.h"
#include "console/commands/ShiftCommands.h"
#include "console/commands/WorkstationCommandDispatch.h"
#include "console/statuslist/StatusListView.h"

namespace ov::console {

using namespace Qt::StringLiterals;

void frmMain::createCommandParts()
{
    workstationCommands_ = std::make_unique<WorkstationCommandDispatch>(
        *list_, [this] { lvWsStatusItemClick(); }, [this] { return menusBuiltForChoice(); });
    shiftCommands_ = std::make_unique<ShiftCommands>(*ovBrowser_, *statusPanel(1));
    moneyCommands_ = std::make_unique<MoneyCommands>(*list_);
}

// The list's events and every command of the Workstation and Shifts menus.
void frmMain::connectWorkstationCommands()
{
    connect(list_, &StatusListView::rightButtonPressed, this, &frmMain::lvWsStatusMouseDownRight);
    connect(list_, &StatusListView::clicked, this, &frmMain::lvWsStatusClick);
    connect(list_, &StatusListView::rowClicked, this, &frmMain::lvWsStatusItemClick);
    connect(list_, &StatusListView::choiceChanged, this, &frmMain::lvWsStatusItemClick);
    connect(list_, &StatusListView::focusGained, this, &frmMain::lvWsStatusGotFocus);
    const auto item = [this](const QString& name) { return menuItem(name); };
    workstationCommands_->connectMenu(item);
    shiftCommands_->connectMenu(menuItem(u"mnuNewShift"_s), menuItem(u"mnuCloseShift"_s));
    moneyCommands_->connectMenu(item, [this] { return menusStandForChoice(); });
}

void frmMain::UpdateShift(bool)
{
    shiftCommands_->refresh();
}

void frmMain::UpdateShiftName(const QString& name)
{
    shiftCommands_->showName(name);
}

void frmMain::wsPayment()
{
    moneyCommands_->workstationPayment();
}

void frmMain::CustomerPayment(const QString& customerId, const QString& customerGroup)
{
    moneyCommands_->customerPayment(customerId, customerGroup);
}

// The amount paid so far stays with the page.
void frmMain::BillPayment(const QString& customerId, std::int32_t billId, double billAmount, double)
{
    moneyCommands_->billPayment(customerId, billId, billAmount);
}

// The open-bills pane follows bill changes through the other callbacks.
void frmMain::UpdateBill(std::int32_t, const QString&, const QString&, AutomationDate, std::int32_t, double, double,
                         double, bool, std::int32_t)
{
}

} // namespace ov::console
