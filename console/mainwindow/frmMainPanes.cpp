/*
 * Hands the main window's tree, node and page work to one MainPaneSwitch and loads the bill pages.
 * createPaneSwitch has to run first, because the forwarding methods dereference paneSwitch_. Open
 * bills load into a page view of their own, recent bills go through the switch, and RefreshBills
 * decides which of the two to reload.
 */
#include "console/mainwindow/frmMain.h"

#include "console/context/ConsoleContext.h"
#include "console/mainwindow/MainPaneSwitch.h"
#include "console/pages/OperatorAuthorization.h"

namespace ov::console {

void frmMain::createPaneSwitch()
{
    // The header is built whenever the switch calls the first lambda, so it carries the login held
    // in the context at that moment.
    paneSwitch_ = std::make_unique<MainPaneSwitch>(MainPaneSwitch::Parts{*tree_, *lblMain_, *pcIcon_, *list_, *ovBrowser_},
                                                   ActiveList, [this] { return authorizationHeader(); },
                                                   [this] { UpdateWorkstationMenus(); });
}

void frmMain::LoadTreeView()
{
    paneSwitch_->loadTree();
}

QTreeWidgetItem* frmMain::treeNode(const QString& key) const
{
    return paneSwitch_->node(key);
}

void frmMain::NodeClick(QTreeWidgetItem* node)
{
    paneSwitch_->nodeClick(node);
}

void frmMain::ShowStartUpPage()
{
    paneSwitch_->showStartUpPage();
}

void frmMain::LoadRecentBills()
{
    paneSwitch_->loadRecentBills();
}

void frmMain::showCustomerAccounts()
{
    paneSwitch_->showCustomerAccounts();
}

QString frmMain::AuthString() const
{
    const ConsoleContext& context = consoleContext();
    return context.loginEmployee + QLatin1Char(':') + context.loginPassword;
}

QByteArray frmMain::authorizationHeader() const
{
    const ConsoleContext& context = consoleContext();
    return operatorAuthorization(context.loginEmployee, context.loginPassword);
}

void frmMain::LoadOpenBills()
{
    wbOpenBills_->open(PageAddress(consoleContext().pageSite(), QStringLiteral("/OVM/OpenBills.asp")), {false, authorizationHeader()});
}

void frmMain::RefreshBills()
{
    // The pane's own flag: a window not yet shown still keeps its pane current.
    if (!openBillsPane_->isHidden())
        LoadOpenBills();
    if (ActiveList == 1)
        LoadRecentBills();
}

void frmMain::RestoreToolbar()
{
    // Only the timer starts here; restoreSavedToolbar stops it before it applies the stored
    // layout.
    toolBarTimer_.start();
}

} // namespace ov::console
