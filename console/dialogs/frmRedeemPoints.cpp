/*
 * Opens the redemption page for one customer and acts on the outcome it reports. Both kinds of
 * success end in succeed, which refreshes the customer dialog and hides this window; the printing
 * kind first sends the ticket from the page reader to the host.
 */
#include "console/dialogs/frmRedeemPoints.h"

#include "console/dialogs/frmCustomer.h"
#include "console/context/ConsoleContext.h"

namespace ov::console {

PageDialogStyle frmRedeemPoints::redeemPointsStyle()
{
    PageDialogStyle style;
    style.widthTwips = 5500;
    style.heightTwips = 5200;
    style.captionNumber = 2700;
    style.caption = QStringLiteral("Points Redemption");
    style.window = DialogWindowKind::Single;
    style.writesWaitTextOnOpen = true;
    return style;
}

frmRedeemPoints::frmRedeemPoints(DialogHost& host, QWidget* owner)
    : PageDialog(redeemPointsStyle(), owner), host_(host)
{
    knowCommand(QStringLiteral("cmdCancel"), [this] { ShowForm(QStringLiteral("cmdCancel")); });
    knowCommand(QStringLiteral("cmdSuccess"), [this] { succeed(); });
    // The ticket is printed first, while the window is still up, and succeed then runs whether or
    // not there was a ticket to print.
    knowCommand(QStringLiteral("cmdSuccessPrint"), [this] {
        printTicket();
        succeed();
    });
    knowCommand(QStringLiteral("cmdError"), [this] { showPageError(); });
}

void frmRedeemPoints::ShowForm(const QString& pID, const QString& cID)
{
    if (pID == QLatin1String("cmdRedeem")) {
        openPage(PageAddress(consoleContext().pageSite(), QStringLiteral("/ovm/OVCustomerRedeemPoints.asp"))
                     .add(QStringLiteral("customer"), cID),
                 {}, Modality::Modeless, moneyCommand({{QStringLiteral("customer"), cID}}));
    } else if (pID == QLatin1String("cmdCancel")) {
        hideWindow();
    } else if (pID == QLatin1String("cmdClose")) {
        // This way of closing is for callers of ShowForm; the constructor registers no "cmdClose"
        // for the page.
        hideWindow();
        reloadMainPaneWhenVisible(host_);
    }
}

void frmRedeemPoints::succeed()
{
    // customer_ is null until setCustomerDialog is called. Without it, or with that dialog hidden,
    // the reload is skipped and only the hiding remains.
    if (customer_ && customer_->isShown())
        customer_->reloadPage();
    hideWindow();
}

// A ticket bought with points carries no credit; the expiration days go on
// whole, even beyond the 16-bit range.
void frmRedeemPoints::printTicket()
{
    // Without a reader result nothing is printed.
    if (const ovWebBrowser* ticket = webBrowserReader())
        host_.PrepaidCardPrint(ticket->CustomerID, ticket->CustomerPassword, ticket->CustomerGroup, 0,
                               ticket->PaymentAmount, ticket->ExpirationDays);
}

} // namespace ov::console
