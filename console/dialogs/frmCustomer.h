#pragma once

#include "console/dialogs/DialogHost.h"
#include "console/dialogs/PageDialog.h"

namespace ov::console {

class frmPayment;
class frmRedeemPoints;

// A customer account, new or existing, on the account page. From it the
// operator takes a payment into the account or redeems points; a cancel or a
// success hides the dialog and puts the customer accounts list in the right-hand pane.
class frmCustomer : public PageDialog {
    Q_OBJECT
public:
    explicit frmCustomer(DialogHost& host, QWidget* owner = nullptr);

    // "cmdAddNew" opens the new-account page; "cmdCancel" hides the window and
    // loads the customer accounts list; "cmdClose" hides it and shows the
    // right-hand pane's page again; any other text opens that customer's account.
    void ShowForm(const QString& pID);
    // A payment into the account, only while a shift is open.
    void CustomerPayment(const QString& customerId, const QString& customerGroup);
    // The page shown, loaded again.
    void reloadPage();
    // Another page of the customer in this window: the wait text shows in the
    // window, shown modeless, until the page arrives.
    void showPageOverWaitText(const PageAddress& address, const PageOpenOptions& options);

    void setPaymentDialog(frmPayment* payment) { payment_ = payment; }
    void setRedeemDialog(frmRedeemPoints* redeem) { redeem_ = redeem; }

    static PageDialogStyle customerStyle();

private:
    void DoCustomerCommand() { runCommandHandler(); }
    void openAccountPage(const PageAddress& address);

    DialogHost& host_;
    frmPayment* payment_ = nullptr;
    frmRedeemPoints* redeem_ = nullptr;
};

} // namespace ov::console
