#pragma once

#include "console/dialogs/ConsolePageDialog.h"

#include <cstdint>

namespace ov::console {

// The list of order requests waiting at the server. A success reloads the
// list once and hides the window; the page's errors go to the message box.
class frmOrderedServices : public ConsolePageDialog {
    Q_OBJECT
public:
    explicit frmOrderedServices(DialogHost& host, QWidget* owner = nullptr);

    // "cmdView" opens the whole list again; "cmdCancel" hides the window,
    // "cmdClose" also reloads the right-hand pane. billID is not used.
    void ShowForm(const QString& pID, std::int32_t billID = 0);
    void DoOrderServiceCommand() { runCommandHandler(); }
    // Hides the window, loaded or not: the orders of a workstation are gone.
    void Hide() { hideWindow(); }

    static PageDialogStyle ordersStyle();

protected:
    void onPageLoaded(const PageSnapshot& snapshot) override;

private:
    void succeeded();

    // The completion of the reload after a success is not read: it would
    // report the same success again.
    bool reloadAfterSuccess_ = false;
};

} // namespace ov::console
