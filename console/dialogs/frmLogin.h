#pragma once

#include "console/dialogs/LogonPageDialog.h"

namespace ov::console {

// The employee logon dialog of start-up: its page does the logon, the dialog
// only reports the outcome in the console context's logonOK.
class frmLogin : public LogonPageDialog {
    Q_OBJECT
public:
    explicit frmLogin(QWidget* owner = nullptr);

    // "LogonEmp" opens the logon page modally; "cmdClose" and "cmdCancel" hide the dialog.
    void ShowForm(const QString& pID) override;
    void DoLogonCommand() { runCommandHandler(); }
};

} // namespace ov::console
