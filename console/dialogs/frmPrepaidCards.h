#pragma once

#include "console/dialogs/DialogHost.h"
#include "console/dialogs/PageDialog.h"

namespace ov::console {

// A visitor's logon at one workstation with a newly generated ticket: the
// ticket page does the work; the dialog prints nothing and hides on its outcomes.
class frmPrepaidCards : public PageDialog {
    Q_OBJECT
public:
    explicit frmPrepaidCards(DialogHost& host, QWidget* owner = nullptr);

    // "cmdLogon" opens the ticket page for the workstation with the operator's
    // header and without adding to the history; "cmdCancel" hides the window;
    // "cmdClose" hides it and shows the right-hand pane's page again.
    void ShowForm(const QString& pID, const QString& wsName = {});
    void DoLogonCommand() { runCommandHandler(); }

    static PageDialogStyle prepaidCardsStyle();

private:
    DialogHost& host_;
};

} // namespace ov::console
