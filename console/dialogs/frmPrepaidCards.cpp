/*
 * Opens the ticket page for one workstation and hides the window on its success. Only "cmdLogon"
 * is handled here; other commands go to the base class's closing routine together with the host.
 */
#include "console/dialogs/frmPrepaidCards.h"

#include "console/context/ConsoleContext.h"

namespace ov::console {

PageDialogStyle frmPrepaidCards::prepaidCardsStyle()
{
    PageDialogStyle style;
    style.widthTwips = 5000;
    style.heightTwips = 4300;
    style.captionNumber = 224;
    style.caption = QStringLiteral("Logon Visitor");
    style.writesWaitTextOnOpen = true;
    return style;
}

frmPrepaidCards::frmPrepaidCards(DialogHost& host, QWidget* owner) : PageDialog(prepaidCardsStyle(), owner), host_(host)
{
    // Goes through ShowForm, so a cancel on the page takes the same closing path as one from the
    // console.
    knowCommand(QStringLiteral("cmdCancel"), [this] { ShowForm(QStringLiteral("cmdCancel"), QString()); });
    knowCommand(QStringLiteral("cmdSuccess"), [this] { hideWindow(); });
    knowCommand(QStringLiteral("cmdError"), [this] { showPageError(); });
}

void frmPrepaidCards::ShowForm(const QString& pID, const QString& wsName)
{
    if (pID == QLatin1String("cmdLogon")) {
        const PageAddress address = PageAddress(consoleContext().pageSite(), QStringLiteral("/ovm/OVLogonCard.asp"))
                                        .add(QStringLiteral("action"), QStringLiteral("GenerateNew"))
                                        .add(QStringLiteral("wsName"), wsName);
        // The workstation's name goes out twice: in the address for the page, and in the money
        // command that accompanies the opening.
        openPage(address, {true, host_.operatorAuthorization()}, Modality::Modeless,
                 moneyCommand({{QStringLiteral("workstation"), wsName}}));
    } else {
        // There is no check for unknown commands here: whatever is not "cmdLogon" arrives at this
        // call.
        takeClosingCommand(pID, host_);
    }
}

} // namespace ov::console
