/*
 * Lets the operator pick a customer and hands the choice on for redeeming points. ShowForm opens
 * the selection page; when the page reports success, the handler reads the chosen CustomerID,
 * opens the redemption dialog with it and then hides this window.
 */
#include "console/dialogs/frmCustomerID.h"

#include "console/dialogs/frmRedeemPoints.h"
#include "console/context/ConsoleContext.h"

namespace ov::console {

PageDialogStyle frmCustomerID::customerIDStyle()
{
    PageDialogStyle style;
    style.widthTwips = 4200;
    style.heightTwips = 2300;
    style.captionNumber = 600;
    style.caption = QStringLiteral("Customer Account");
    style.window = DialogWindowKind::Single;
    return style;
}

frmCustomerID::frmCustomerID(DialogHost& host, QWidget* owner) : PageDialog(customerIDStyle(), owner), host_(host)
{
    knowCommand(QStringLiteral("cmdCancel"), [this] { ShowForm(QStringLiteral("cmdCancel")); });
    knowCommand(QStringLiteral("cmdSuccess"), [this] {
        const ovWebBrowser* chosen = webBrowserReader();
        // The window hides even when no redemption dialog has been set, so setRedeemDialog() has
        // to come before the first choice.
        if (chosen && redeem_)
            redeem_->ShowForm(QStringLiteral("cmdRedeem"), chosen->CustomerID);
        hideWindow();
    });
    knowCommand(QStringLiteral("cmdError"), [this] { showPageError(); });
}

void frmCustomerID::ShowForm(const QString& pID, const QString&)
{
    if (pID == QLatin1String("CustomerFrom")) {
        openPage(PageAddress(consoleContext().pageSite(), QStringLiteral("/ovm/ovSelectCustomer.asp")), {}, Modality::Modeless);
    } else {
        // The result is dropped: text that is no closing command does nothing.
        takeClosingCommand(pID, host_);
    }
}

} // namespace ov::console
