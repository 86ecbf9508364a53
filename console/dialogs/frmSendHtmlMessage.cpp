/*
 * Builds a page address from the status list's current selection and opens it modelessly. The
 * address is put together once per opening, so a selection changed later does not alter the page
 * already shown; both outcomes of the page hide the window.
 */
#include "console/dialogs/frmSendHtmlMessage.h"

#include "console/statuslist/WorkstationList.h"

namespace ov::console {

PageDialogStyle frmSendHtmlMessage::sendMessageStyle()
{
    PageDialogStyle style;
    style.widthTwips = 5000;
    style.heightTwips = 2800;
    style.captionNumber = 231;
    style.caption = QStringLiteral("Send Message");
    style.window = DialogWindowKind::Single;
    style.contextMenu = true;
    style.writesWaitTextOnOpen = true;
    return style;
}

frmSendHtmlMessage::frmSendHtmlMessage(DialogHost& host, QWidget* owner)
    : ConsolePageDialog(sendMessageStyle(), host, owner)
{
    // Success and cancel need the same closing, so one handler serves both.
    const auto close = [this] { ShowForm(QStringLiteral("cmdCancel")); };
    knowCommand(QStringLiteral("cmdCancel"), close);
    knowCommand(QStringLiteral("cmdSuccess"), close);
}

void frmSendHtmlMessage::ShowForm(const QString& pID)
{
    if (pID == QLatin1String("cmdShowDialog")) {
        openModeless(messagePage(host().workstationList()), false);
    } else if (pID == QLatin1String("cmdCancel") || pID == QLatin1String("cmdClose")) {
        hideWindow();
    }
}

PageAddress frmSendHtmlMessage::messagePage(const WorkstationList& list)
{
    const QStringList selected = list.selectedKeysInListOrder();
    PageAddress address = consolePage(QStringLiteral("/ovm/OVSendMessage.asp"));
    // The count goes first and is sent even for an empty selection, as WsNo=0 with no names after
    // it.
    address.add(QStringLiteral("WsNo"), QString::number(selected.size()));
    // The index starts at 0 but the names at 1: with PC1 and PC2 selected the address carries
    // WsNo=2, wsName1=PC1 and wsName2=PC2.
    for (qsizetype i = 0; i < selected.size(); ++i)
        address.add(QStringLiteral("wsName") + QString::number(i + 1), selected[i]);
    return address;
}

} // namespace ov::console
