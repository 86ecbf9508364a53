// Open bills and tickets dropped on the workstation list. A pane marks its
// drag at the start with the nonce the drag carries; the list acts only on the
// drag whose nonce it recognises.
#include "console/mainwindow/frmMain.h"

#include "common/settings/wsStatesConstants.h"
#include "console/context/ConsoleContext.h"
#include "console/hub/HubClient.h"
#include "console/statuslist/StatusListView.h"

namespace ov::console {
namespace {

bool carries(const QString& data, bool mark, const QString& nonce)
{
    return mark && !nonce.isEmpty() && data == nonce;
}

} // namespace

void frmMain::connectDragDrop()
{
    list_->setDropHandlers({[this](const QString& data, QPoint point) { return lvWsStatus_OLEDragOver(data, point); },
                            [this](const QString& data, QPoint point) { return lvWsStatus_OLEDragDrop(data, point); }});
}

bool frmMain::billDragOver(const QString& data) const
{
    return carries(data, ValidDragDropBill, billDragNonce_);
}

bool frmMain::cardDragOver(const QString& data) const
{
    return carries(data, ValidDragDropCard, cardDragNonce_);
}

void frmMain::clearDragMarks()
{
    ValidDragDropBill = false;
    ValidDragDropCard = false;
    billDragNonce_.clear();
    cardDragNonce_.clear();
}

// The state is the hub's at this moment, not the row's cell.
bool frmMain::dropAllowedOn(const QString& key) const
{
    if (key.isEmpty())
        return false;
    const std::optional<std::int32_t> state = HubClient(consoleContext().serverWorkstations).Item(key).wsState();
    return state && *state != ovDisconnected && *state != ovBilling;
}

std::optional<int> frmMain::lvWsStatus_OLEDragOver(const QString& data, QPoint point)
{
    if (!billDragOver(data) && !cardDragOver(data))
        return std::nullopt;
    const QString key = list_->HitTest(point);
    list_->setDropHighlight(key);
    return dropAllowedOn(key) ? StatusListDrop::CopyEffect : StatusListDrop::NoEffect;
}

// The command runs once the drag is over: a ticket's logon navigates the pane
// the drag came from.
bool frmMain::lvWsStatus_OLEDragDrop(const QString& data, QPoint point)
{
    const bool bill = billDragOver(data);
    const bool card = cardDragOver(data);
    if (!bill && !card)
        return false;
    const QString key = list_->HitTest(point);
    list_->setDropHighlight(QString());
    clearDragMarks();
    if (key.isEmpty())
        return true;
    QMetaObject::invokeMethod(
        this,
        [this, key, bill] {
            if (bill)
                ContinueBillOnWorkstation(key);
            else
                LogonCard(key);
        },
        Qt::QueuedConnection);
    return true;
}

} // namespace ov::console
