#pragma once

#include "console/dialogs/PageDialog.h"

#include <cstdint>

namespace ov::console {

// Credit on a running bill, allowed by the credit page. Every outcome of the
// page but an error unloads the dialog.
class frmCredit : public PageDialog {
    Q_OBJECT
public:
    explicit frmCredit(QWidget* owner = nullptr);

    // "AllowCredit" opens the credit page modelessly; "cmdClose" and "cmdCancel" hide the window.
    void ShowForm(const QString& pID, std::int32_t bID = 0, double Amount = 0);
    void DoCreditCommand() { runCommandHandler(); }

    static PageDialogStyle creditStyle();
};

} // namespace ov::console
