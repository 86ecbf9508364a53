#pragma once

#include "console/dialogs/ConsolePageDialog.h"

#include <cstdint>
#include <functional>

namespace ov::console {

class frmEditBill;

// The service line of a bill: its page adds a line, or changes one, and
// reports back; a success brings the shown bill and the bill panes up to date.
class frmServices : public ConsolePageDialog {
    Q_OBJECT
public:
    explicit frmServices(DialogHost& host, QWidget* owner = nullptr);

    // "cmdService" opens the page to add a line, "cmdEditService" to change the
    // line bdID; "cmdCancel" hides the window, "cmdClose" also reloads the right-hand pane.
    void ShowForm(const QString& pID, std::int32_t billID = 0, const QString& wsName = {}, const QString& ServiceID = {},
                  std::int32_t bdID = 0, const QString& bCustomer = {});
    void DoServiceCommand() { runCommandHandler(); }

    // The edit bill dialog, when it has been made.
    void setEditBillDialog(std::function<frmEditBill*()> editBill) { editBill_ = std::move(editBill); }

    static PageDialogStyle servicesStyle();

private:
    void succeeded();

    std::function<frmEditBill*()> editBill_;
};

} // namespace ov::console
