#pragma once

#include "console/dialogs/ConsolePageDialog.h"

namespace ov::console {

class WorkstationList;

// A message to the workstations selected in the status list. Its page shows
// the browser's own context menu, so that the operator can paste a text.
class frmSendHtmlMessage : public ConsolePageDialog {
    Q_OBJECT
public:
    explicit frmSendHtmlMessage(DialogHost& host, QWidget* owner = nullptr);

    // "cmdShowDialog" opens the page for the selection read now; "cmdCancel"
    // and "cmdClose" hide the window.
    void ShowForm(const QString& pID);
    void DoMessageCommand() { runCommandHandler(); }

    // The page with "WsNo" and the selected names numbered from 1 in list order.
    PageAddress messagePage(const WorkstationList& list);

    static PageDialogStyle sendMessageStyle();
};

} // namespace ov::console
