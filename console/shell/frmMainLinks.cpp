#include "console/shell/frmMainLinks.h"

#include "console/shell/OperatorAuthorization.h"
#include "console/shell/StatusListView.h"
#include "console/shell/frmMain.h"

namespace ov::console {

QByteArray frmMainLinks::operatorAuthorization() const
{
    return ov::console::operatorAuthorization(main_.LoginEmployee, main_.LoginPassword);
}

const WorkstationList& frmMainLinks::workstationList() const
{
    return list_ ? *list_ : *main_.lvWsStatus();
}

// Visible as the pane's own flag says, whether or not the window is on screen yet.
void frmMainLinks::reloadMainPaneIfVisible()
{
    PageView* pane = main_.ovBrowser();
    if (pane && pane->isVisibleTo(&main_))
        pane->reload();
}

void frmMainLinks::RefreshBills()
{
    main_.RefreshBills();
}

} // namespace ov::console
