#pragma once

#include "console/dialogs/DialogHost.h"
#include "console/dialogs/PageDialog.h"

namespace ov::console {

class frmCustomer;

// The redemption of one customer's points. A success reloads a shown customer
// account dialog and hides this one; a success with printing first prints the
// ticket that the page reports.
class frmRedeemPoints : public PageDialog {
    Q_OBJECT
public:
    explicit frmRedeemPoints(DialogHost& host, QWidget* owner = nullptr);

    // "cmdRedeem" opens the redemption page for the customer; "cmdCancel" hides
    // the dialog; "cmdClose" hides it and shows the right-hand pane's page again.
    void ShowForm(const QString& pID, const QString& cID = {});
    void DoRedemptionCommand() { runCommandHandler(); }

    void setCustomerDialog(frmCustomer* customer) { customer_ = customer; }

    static PageDialogStyle redeemPointsStyle();

private:
    void succeed();
    void printTicket();

    DialogHost& host_;
    frmCustomer* customer_ = nullptr;
};

} // namespace ov::console
