#include "console/mainwindow/frmMain.h"

#include "console/dialogs/frmOrderedServices.h"
#include "console/context/ConsoleContext.h"
#include "console/app/ConsoleWindows.h"
#include "console/app/SystemBeep.h"
#include "console/hub/HubClient.h"
#include "console/statuslist/StatusColumns.h"
#include "console/statuslist/StatusListView.h"

namespace ov::console {

namespace {

using namespace Qt::StringLiterals;

constexpr int BillingSmallIcon = 2;   // a computer with a clock
constexpr int OrdersSmallIcon = 9;    // "Desc1"
constexpr int OrderPicturePanel = 3;
constexpr int OrderTextPanel = 4;

} // namespace

void frmMain::UpdateTime(const QString& document)
{
    list_->rows().updateTime(document, reportView());
}

void frmMain::UpdateState(const QString& document)
{
    UpdateWsRow(document);
}

void frmMain::UpdateApp(const QString& wsName, const QString& ActiveApp)
{
    list_->rows().setCell(wsName, positionOf(consoleContext().statusFieldSettings, ActiveAppFieldId), ActiveApp);
}

// Every count above 0 beeps, also while the indicator already shows; the
// timer makes the order picture blink until the count falls to 0.
void frmMain::UpdateOrders(std::int32_t NoOrders)
{
    QAction* orders = toolButton(u"Orders"_s);
    if (NoOrders <= 0) {
        statusPanel(OrderPicturePanel)->hide();
        statusPanel(OrderTextPanel)->hide();
        if (orders)
            orders->setVisible(false);
        orderTimer_.stop();
        return;
    }
    SystemBeep::Beep();
    statusPanel(OrderPicturePanel)->show();
    statusPanel(OrderTextPanel)->show();
    if (orders)
        orders->setVisible(true);
    orderTimer_.start();
}

void frmMain::UpdateWsOrders(const QString& wsName, std::int32_t NoOrders)
{
    if (NoOrders > 0) {
        list_->rows().setSmallIcon(wsName, OrdersSmallIcon);
        return;
    }
    list_->rows().setSmallIcon(wsName, BillingSmallIcon);
    hideOrderedServices();
}

// The workstation's orders are gone: the list of pending orders no longer shows them.
void frmMain::hideOrderedServices()
{
    ConsoleWindows::orderedServices().Hide();
}

} // namespace ov::console
