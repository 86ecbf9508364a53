#pragma once

#include "common/automation/Currency.h"
#include "console/dialogs/DialogHost.h"
#include "console/dialogs/PageDialog.h"

#include <cstdint>

namespace ov::console {

// A member's logon at one workstation, as a new session or continuing an open
// bill: the logon page asks for what is missing and logs the member on. The
// window is the one sizable page dialog; its outcomes hide it.
class frmLogonCustomer : public PageDialog {
    Q_OBJECT
public:
    explicit frmLogonCustomer(DialogHost& host, QWidget* owner = nullptr);

    // "cmdLogon" opens the logon page modelessly without adding to the history;
    // "cmdCancel" hides the window; "cmdClose" hides it and shows the right-hand pane's page again.
    void ShowForm(const QString& pID, const QString& CustomerID = {}, const QString& CustomerPassword = {},
                  Currency credit = {}, Currency payment = {}, std::int32_t billID = -1, const QString& pWsName = {});
    void DoLogonCommand() { runCommandHandler(); }

    static PageDialogStyle logonCustomerStyle();

private:
    DialogHost& host_;
};

} // namespace ov::console
