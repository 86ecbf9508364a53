#pragma once

#include "console/dialogs/DialogHost.h"
#include "console/dialogs/PageDialog.h"

#include <cstdint>

namespace ov::console {

class frmCustomer;

// A payment, on a bill or into a customer account, booked by the payment page.
// Every outcome of the page unloads the dialog; a success refreshes the views
// that show money, and a success with printing first prints the receipt of
// the bill that the result page names.
class frmPayment : public PageDialog {
    Q_OBJECT
public:
    explicit frmPayment(DialogHost& host, QWidget* owner = nullptr);

    // "AddPayment" opens the payment page modelessly; "cmdClose" and "cmdCancel" hide the window.
    void ShowForm(const QString& pID, const QString& CustomerID = {}, std::int32_t bID = 0, double Amount = 0,
                  std::int16_t CloseBillEnabled = 0, const QString& CustGroup = {});
    void DoPaymentCommand() { runCommandHandler(); }

    // The customer account dialog, reloaded after a success while it is shown.
    void setCustomerDialog(frmCustomer* customer) { customer_ = customer; }

    static PageDialogStyle paymentStyle();

private:
    void succeed();
    void printReceipt();
    void tellBookedUnseen();
    void refreshViews();

    DialogHost& host_;
    frmCustomer* customer_ = nullptr;
};

} // namespace ov::console
