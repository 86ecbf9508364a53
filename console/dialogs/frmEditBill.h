#pragma once

#include "console/dialogs/ConsolePageDialog.h"

#include <cstdint>
#include <functional>

namespace ov::console {

class frmServices;

// The bill editing page for one bill. The page changes the bill itself; the
// dialog opens the service dialog for a new or changed line and refreshes the
// bill panes after a success, staying open on the page.
class frmEditBill : public ConsolePageDialog {
    Q_OBJECT
public:
    explicit frmEditBill(DialogHost& host, QWidget* owner = nullptr);

    // "cmdEditBill" opens the bill's page; "cmdCancel" hides the window,
    // "cmdClose" also reloads the right-hand pane.
    void ShowForm(const QString& pID, std::int32_t billID = 0);
    void DoServiceCommand() { runCommandHandler(); }

    // Shows the bill's page again, without the operator's header and without
    // the wait text: the service dialog's success does so for the bill it changed.
    void showBillPlainly(std::int32_t billID);

    void setServiceDialog(std::function<frmServices&()> services) { services_ = std::move(services); }

    static PageDialogStyle editBillStyle();

private:
    PageAddress billPage(std::int32_t billID);
    void openServiceDialog(bool editLine);

    std::function<frmServices&()> services_;
};

} // namespace ov::console
