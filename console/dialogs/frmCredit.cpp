/*
 * Opens the credit page for one bill and amount, without waiting for the outcome. The page reports
 * that outcome as a command, and each of the three registered here unloads the window, whereas a
 * caller's "cmdClose" or "cmdCancel" through ShowForm only hides it.
 */
#include "console/dialogs/frmCredit.h"

#include "common/automation/Conversions.h"
#include "console/context/ConsoleContext.h"

namespace ov::console {

PageDialogStyle frmCredit::creditStyle()
{
    PageDialogStyle style;
    style.widthTwips = 4200;
    style.heightTwips = 2300;
    style.captionNumber = 651;
    style.caption = QStringLiteral("Allow Credit");
    style.window = DialogWindowKind::Single;
    style.writesWaitTextOnOpen = true;
    return style;
}

frmCredit::frmCredit(QWidget* owner) : PageDialog(creditStyle(), owner)
{
    // Success is handled as a plain close: no bill pane is refreshed from here.
    for (const char* command : {"cmdCancel", "cmdClose", "cmdSuccess"})
        knowCommand(QString::fromLatin1(command), [this] { unloadWindow(); });
}

void frmCredit::ShowForm(const QString& pID, std::int32_t bID, double Amount)
{
    if (pID == QLatin1String("AllowCredit")) {
        const PageAddress address = PageAddress(consoleContext().pageSite(), QStringLiteral("/ovm/ovCustomerAllowCredit.asp"))
                                        .add(QStringLiteral("BillID"), QString::number(bID))
                                        .add(QStringLiteral("Amount"), formatNumber(Amount));
        // The bill and the amount are formatted the same way for the address and for the money
        // command, so the command in flight names what the page was asked for. Change both
        // together.
        openPage(address, {}, Modality::Modeless,
                 moneyCommand({{QStringLiteral("bill"), QString::number(bID)}, {QStringLiteral("amount"), formatNumber(Amount)}}));
    } else if (pID == QLatin1String("cmdClose") || pID == QLatin1String("cmdCancel")) {
        hideWindow();
    }
}

} // namespace ov::console
