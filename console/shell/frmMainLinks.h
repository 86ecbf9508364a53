#pragma once

#include "console/dialogs/MainWindowLinks.h"

namespace ov::console {

class frmMain;

// The main window as the desk dialogs see it.
class frmMainLinks : public MainWindowLinks {
public:
    explicit frmMainLinks(frmMain& main) : main_(main) {}

    QByteArray operatorAuthorization() const override;
    const WorkstationList& workstationList() const override;
    void reloadMainPaneIfVisible() override;
    void RefreshBills() override;

    // The list the dialogs read instead of the main window's (null: the main window's own).
    void setWorkstationList(const WorkstationList* list) { list_ = list; }

private:
    frmMain& main_;
    const WorkstationList* list_ = nullptr;
};

} // namespace ov::console
