#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace ov::console {

class WorkstationList;

// What the page dialogs ask of the main window: its print routines, its panes,
// the workstation list and the operator's header. The main window answers
// through MainWindowDialogHost; tests hand a recording fake.
class DialogHost {
public:
    virtual ~DialogHost() = default;

    virtual void PrintBill(std::int32_t billId, double amount, const QString& customer) = 0;
    // The ticket prints only while a shift is open; the expiration days go on as the page gave them.
    virtual void PrepaidCardPrint(const QString& customerId, const QString& password, const QString& customerGroup,
                                  double credit, double payment, std::int32_t expirationDays) = 0;
    // The open-bills pane and, when shown, the recent bills.
    virtual void RefreshBills() = 0;

    // The right-hand pane's browser.
    virtual bool mainPaneVisible() const = 0;
    virtual void reloadMainPane() = 0;
    // What the right-hand pane shows (4: the customer accounts list).
    virtual std::int32_t activeList() const = 0;
    // The customer accounts list into the right-hand pane, whatever it showed.
    virtual void showCustomerAccounts() = 0;

    // The workstation status list.
    virtual const WorkstationList& workstationList() const = 0;
    // The operator's "Authorization" value for the requests that carry it, built anew for each request.
    virtual QByteArray operatorAuthorization() const = 0;
    // A few words in the main window, for an outcome whose dialog is no longer on screen.
    virtual void showNotice(const QString& text) = 0;
};

} // namespace ov::console

namespace ov::console {

// "cmdClose" of the logon, selection, redemption and desk dialogs: the
// right-hand pane shows its page again when it is in view.
inline void reloadMainPaneWhenVisible(DialogHost& host)
{
    if (host.mainPaneVisible())
        host.reloadMainPane();
}

} // namespace ov::console
