#pragma once

#include "console/dialogs/LogonPageDialog.h"

namespace ov::console {

// The start-shift dialog: at start-up when no shift is open, and for the
// operator's New Shift command. Its page opens the shift; the dialog reports
// the outcome in the console context's logonOK and unloads.
class frmNewShift : public LogonPageDialog {
    Q_OBJECT
public:
    explicit frmNewShift(QWidget* owner = nullptr);

    // "StartShift" and "NewShift" open the shift page modally; "cmdClose" hides
    // the dialog, "cmdCancel" unloads it.
    void ShowForm(const QString& pID) override;
    void DoNewShiftCommand() { runCommandHandler(); }

private:
    void openShiftPage(PageAddress address);
};

} // namespace ov::console
