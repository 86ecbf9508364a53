// The open-bills pane: a click runs the command on the bill, a right click on
// a bill pops up the Bills menu, a drag marks the bill for a drop on the list.
#include "console/mainwindow/frmMain.h"

#include "common/automation/Conversions.h"
#include "common/settings/ChangeLang.h"
#include "console/dialogs/frmEditBill.h"
#include "console/dialogs/frmLogonCustomer.h"
#include "console/dialogs/frmMessageBox.h"
#include "console/dialogs/frmServices.h"
#include "console/context/ConsoleContext.h"
#include "console/app/ConsoleWindows.h"

#include <QCursor>

namespace ov::console {
namespace {

using namespace Qt::StringLiterals;

constexpr std::int16_t NoticeStyle = 1;

} // namespace

void frmMain::connectOpenBillsPane()
{
    // The submenu of idle workstations serves both the Bills menu and the page's ContinueBill
    // command; the name picked there goes to ContinueBillOnWorkstation.
    continueBillList_ = std::make_unique<IdleWorkstationMenu>(
        menu(u"mnuOpenBillsContinue"_s), u"mnuOpenBillsIdleWorkstations"_s,
        [this](const QString& wsName) { ContinueBillOnWorkstation(wsName); });
    connect(wbOpenBills_, &PageView::clicked, this, &frmMain::wbOpenBillsClick);
    connect(wbOpenBills_, &PageView::contextMenuAsked, this, &frmMain::wbOpenBillsContextMenu);
    connect(wbOpenBills_, &PageView::dragStarted, this, &frmMain::wbOpenBillsDragStart);
    connect(wbOpenBills_, &PageView::dragEnded, this, &frmMain::wbOpenBillsDragEnd);
    const std::pair<const char*, QString> entries[] = {{"mnuOpenBillsPayment", u"BillPayment"_s},
                                                       {"mnuOpenBillsClose", u"CloseOpenBill"_s},
                                                       {"mnuOpenBillsPrint", u"PrintOpenBill"_s}};
    // Each handler holds its own copy of the command text, because the table is gone when this
    // method returns.
    for (const auto& [item, command] : entries)
        connect(menuItem(QString::fromLatin1(item)), &QAction::triggered, this,
                [this, command] { mnuOpenBillsCommand(command); });
    // Closing a bill from the pane has no command behind it yet.
    menuItem(u"mnuOpenBillsClose"_s)->setEnabled(false);
}

void frmMain::wbOpenBillsClick(const PageSnapshot& snapshot)
{
    // The selection is read afresh from each snapshot. A click that hits no bill or no command
    // ends in DoOpenBillCommand without effect.
    SelectedOpenBill.FindSelected(snapshot);
    DoOpenBillCommand();
}

// Outside a bill nothing shows: the page's own menu never does.
void frmMain::wbOpenBillsContextMenu(const PageSnapshot& snapshot)
{
    SelectedOpenBill.FindSelected(snapshot);
    if (!SelectedOpenBill.ValidObject)
        return;
    // Filled before the popup, as the Bills menu contains this list as a submenu.
    FillContinueBillList();
    // "Logon on..." would log on the tickets pane's last ticket, not this bill.
    menuItem(u"mnuCardLogon"_s)->setVisible(false);
    if (QMenu* bills = menu(u"mnuOpenBills"_s))
        bills->popup(QCursor::pos());
}

// A bill's drag leaves any ticket's mark behind.
void frmMain::wbOpenBillsDragStart(const PageSnapshot& snapshot, const QString& nonce)
{
    SelectedOpenBill.FindSelected(snapshot);
    clearDragMarks();
    // The mark and the nonce are set together, because the list accepts a drag only if the mark is
    // set and the nonce it carries is equal and not empty. A drag that starts outside a bill
    // leaves both unset.
    ValidDragDropBill = SelectedOpenBill.ValidObject;
    billDragNonce_ = ValidDragDropBill ? nonce : QString();
}

void frmMain::wbOpenBillsDragEnd(const QString& nonce)
{
    // Clears only its own drag: after a drop the nonce is already empty, and the late end of an
    // older drag does not match the nonce of a newer one.
    if (!billDragNonce_.isEmpty() && nonce == billDragNonce_) {
        ValidDragDropBill = false;
        billDragNonce_.clear();
    }
}

void frmMain::mnuOpenBillsCommand(const QString& command)
{
    if (!SelectedOpenBill.ValidObject)
        return;
    // The menu supplies the command that a click would have taken from the page; the bill is still
    // the one found at the right click. Both flags must hold for DoOpenBillCommand to act.
    SelectedOpenBill.ValidCommand = true;
    SelectedOpenBill.SelectedCommand = command;
    DoOpenBillCommand();
}

// The one place where a bill's command is carried out, for clicks on the page and for the Bills
// menu alike. It works on SelectedOpenBill, which the caller has to set first; a command not
// listed here does nothing.
void frmMain::DoOpenBillCommand()
{
    const ovWebBrowser& bill = SelectedOpenBill;
    if (!bill.ValidCommand || !bill.ValidObject)
        return;
    const QString& command = bill.SelectedCommand;
    if (command == u"PrintOpenBill"_s) {
        PrintBill(bill.billID, bill.Amount, bill.CustomerID);
    } else if (command == u"BillPayment"_s) {
        BillPayment(bill.CustomerID, bill.billID, bill.Amount, bill.PaymentAmount);
    } else if (command == u"ContinueBill"_s) {
        // Filled first, because the test below depends on the list as it is now. With no
        // workstation to offer, a message takes the place of the popup.
        FillContinueBillList();
        if (continueBillList_->isEnabled())
            continueBillList_->submenu()->popup(QCursor::pos());
        else
            showNoIdleWorkstation();
    } else if (command == u"CustomerInfo"_s) {
        EditCustomer(bill.CustomerID);
    } else if (command == u"AddService"_s) {
        ConsoleWindows::services().ShowForm(u"cmdService"_s, bill.billID, bill.wsName, QString(), 0, bill.CustomerID);
    } else if (command == u"EditBill"_s) {
        ConsoleWindows::editBill().ShowForm(u"cmdEditBill"_s, bill.billID);
    }
}

void frmMain::showNoIdleWorkstation()
{
    // The English text is the fallback for message 1024.
    ConsoleWindows::messageBox().ShowForm(u"ShowMessage"_s,
                                          ChangeLang::GetText(1024, u"There is no idle workstation!"_s), u"1024"_s,
                                          QString(), NoticeStyle);
}

void frmMain::FillContinueBillList()
{
    continueBillList_->fill(consoleContext().serverWorkstations);
}

// An amount that no currency can hold skips the logon.
void frmMain::ContinueBillOnWorkstation(const QString& wsName)
{
    // Reached from the idle workstation menu and from a drop on the list. The drop passes only the
    // workstation's key, so the bill is whatever SelectedOpenBill holds when this runs.
    const ovWebBrowser& bill = SelectedOpenBill;
    if (!bill.ValidObject)
        return;
    // Both amounts are converted before the form opens, so it never starts with one of them
    // missing.
    const std::optional<Currency> credit = toCurrency(Variant(bill.credit));
    const std::optional<Currency> paid = toCurrency(Variant(bill.PaymentAmount));
    if (!credit || !paid)
        return;
    ConsoleWindows::logonCustomer().ShowForm(u"cmdLogon"_s, bill.CustomerID, bill.CustomerPassword, *credit, *paid,
                                             bill.billID, wsName);
}

} // namespace ov::console
