#pragma once

#include "console/dialogs/DialogHost.h"
#include "console/dialogs/PageDialog.h"

namespace ov::console {

class frmRedeemPoints;

// The choice of the customer whose points are redeemed: the selection page's
// success hands the customer to the redemption dialog and hides this one.
class frmCustomerID : public PageDialog {
    Q_OBJECT
public:
    explicit frmCustomerID(DialogHost& host, QWidget* owner = nullptr);

    // "CustomerFrom" opens the selection page (the previous page stays until it
    // arrives); "cmdCancel" hides the dialog; "cmdClose" hides it and shows the
    // right-hand pane's page again. The workstation name is not used.
    void ShowForm(const QString& pID, const QString& wsName = {});
    void DoAccountCommand() { runCommandHandler(); }

    void setRedeemDialog(frmRedeemPoints* redeem) { redeem_ = redeem; }

    static PageDialogStyle customerIDStyle();

private:
    DialogHost& host_;
    frmRedeemPoints* redeem_ = nullptr;
};

} // namespace ov::console
