#pragma once

#include <QByteArray>

namespace ov::console {

class WorkstationList;

// What the service, bill, order, message, column and application dialogs ask
// of the main window: the operator's header for the pages that carry it, the
// workstation list, and the panes they bring up to date. The main window
// answers through frmMainLinks; tests hand a recording fake.
class MainWindowLinks {
public:
    virtual ~MainWindowLinks() = default;

    // The value of the operator's "Authorization" header, built anew for each request.
    virtual QByteArray operatorAuthorization() const = 0;
    // The workstation status list.
    virtual const WorkstationList& workstationList() const = 0;
    // Reloads the page of the right-hand pane when that pane's browser is visible.
    virtual void reloadMainPaneIfVisible() = 0;
    // The open-bills pane and, when shown, the recent bills.
    virtual void RefreshBills() = 0;
};

} // namespace ov::console
