#include "console/shell/frmMain.h"

#include "common/automation/Conversions.h"
#include "common/settings/ChangeLang.h"
#include "console/dialogs/frmOrderedServices.h"
#include "console/hub/HubClient.h"
#include "console/shell/ConsoleGlobals.h"
#include "console/shell/ConsoleWindows.h"
#include "console/shell/StatusListView.h"
#include "console/shell/SystemBeep.h"
#include "console/status/StatusColumns.h"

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

// Reads the shift from the hub, whatever the flag says.
void frmMain::UpdateShift(bool)
{
    const HubClient hub(gServerWorkstations);
    if (!hub.exists())
        return;
    if (const auto active = hub.isActiveShift())
        gShiftActive = *active;
    UpdateShiftName(hub.shiftName().value_or(QString()));
}

void frmMain::UpdateShiftName(const QString& name)
{
    statusPanel(1)->setText(gShiftActive ? ChangeLang::GetText(4373, u"Active Shift"_s) + u": "_s + name.toUpper()
                                         : ChangeLang::GetText(216, u"No Active Shift"_s));
}

void frmMain::UpdateState(const QString& document)
{
    UpdateWsRow(document);
}

void frmMain::UpdateApp(const QString& wsName, const QString& ActiveApp)
{
    list_->rows().setCell(wsName, positionOf(gStatusFieldSettings, ActiveAppFieldId), ActiveApp);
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
