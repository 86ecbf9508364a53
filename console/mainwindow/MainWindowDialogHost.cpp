/*
 * Passes the dialogs' requests on to the main window and answers their questions from it. The
 * window is looked up through main_ at each call and never kept, because it can appear or go
 * between two calls. Without it, actions do nothing and reads give a neutral value, while
 * showNotice still shows its message. The workstation list can also come from a list set in place
 * of the window's own.
 */
#include "console/mainwindow/MainWindowDialogHost.h"

#include "console/statuslist/StatusListView.h"
#include "console/mainwindow/frmMain.h"

#include <QMessageBox>

namespace ov::console {
namespace {

// The list the dialogs read while there is no main window: no rows, no columns.
class NoWorkstations : public WorkstationList {
public:
    // Each answer is the one a list without rows gives, so code that walks the keys simply finds
    // nothing to do.
    QStringList keysInListOrder() const override { return {}; }
    bool isSelected(const QString&) const override { return false; }
    QString currentKey() const override { return {}; }
    std::optional<QString> cellText(const QString&, int) const override { return std::nullopt; }
    std::optional<float> columnWidthTwips(const QString&) const override { return std::nullopt; }
};

} // namespace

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

// Visible as the pane's own flag says, whether or not the window is on screen yet.
bool MainWindowDialogHost::mainPaneVisible() const
{
    const frmMain* main = main_();
    return main && main->ovBrowser() && main->ovBrowser()->isVisibleTo(main);
}

void MainWindowDialogHost::reloadMainPane()
{
    if (frmMain* main = main_())
        main->ovBrowser()->reload();
}

std::int32_t MainWindowDialogHost::activeList() const
{
    const frmMain* main = main_();
    // Without a window this is 0, the same number as the start page, so a caller cannot tell the
    // two apart.
    return main ? main->activeList() : 0;
}

void MainWindowDialogHost::showCustomerAccounts()
{
    if (frmMain* main = main_())
        main->showCustomerAccounts();
}

const WorkstationList& MainWindowDialogHost::workstationList() const
{
    // Static, because a reference to it is returned and must stay valid after the call. It holds
    // no state, so sharing it does no harm.
    static const NoWorkstations none;
    // The list that was set comes first, even when there is a main window. It is not owned here,
    // so it must live until another or null is set.
    if (list_)
        return *list_;
    const frmMain* main = main_();
    if (main && main->lvWsStatus())
        return *main->lvWsStatus();
    return none;
}

QByteArray MainWindowDialogHost::operatorAuthorization() const
{
    const frmMain* main = main_();
    // Without a window the header is empty.
    return main ? main->authorizationHeader() : QByteArray();
}

// Modeless: the operator reads it when he looks, and the console goes on meanwhile.
void MainWindowDialogHost::showNotice(const QString& text)
{
    frmMain* main = main_();
    // On the heap, because show returns at once while the box stays open; closing it deletes it.
    // With a main window as parent it also goes when the window does, and without one it stands
    // alone with an empty title. Each call makes a new box, so several can be open together.
    auto* notice = new QMessageBox(QMessageBox::Information, main ? main->windowTitle() : QString(), text,
                                   QMessageBox::Ok, main);
    notice->setObjectName(QStringLiteral("outcomeNotice"));
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setWindowModality(Qt::NonModal);
    notice->show();
}

} // namespace ov::console
