#pragma once

#include "console/dialogs/ConsolePageDialog.h"

namespace ov::console {

// The windows open on one workstation, as its client last reported them.
class frmOpenApps : public ConsolePageDialog {
    Q_OBJECT
public:
    explicit frmOpenApps(DialogHost& host, QWidget* owner = nullptr);

    // "ShowApp" opens the workstation's page, the previous page staying until
    // it arrives; "cmdCancel" hides the window, "cmdClose" also reloads the right-hand pane.
    void ShowForm(const QString& pID, const QString& wsName = {});
    void DoAppCommand() { runCommandHandler(); }

    static PageDialogStyle openAppsStyle();
};

} // namespace ov::console
