/*
 * Runs the customer account window: ShowForm opens an account page or closes the window, and the
 * commands the page reports come back to the handlers registered in the constructor. Cancel and
 * success both return through ShowForm, which hides the window and puts up the accounts list.
 * Payment and redemption take the customer from the reader and pass it to dialogs that must have
 * been set beforehand; until then those commands do nothing.
 */
#include "console/dialogs/frmCustomer.h"

#include "console/dialogs/frmPayment.h"
#include "console/dialogs/frmRedeemPoints.h"
#include "console/context/ConsoleContext.h"

#include <QCoreApplication>

namespace ov::console {
namespace {

constexpr std::int32_t noBill = -1;
constexpr std::int16_t closingBillAllowed = -1;

} // namespace

PageDialogStyle frmCustomer::customerStyle()
{
    PageDialogStyle style;
    style.widthTwips = 9300;
    style.heightTwips = 7900;
    style.captionNumber = 600;
    style.caption = QStringLiteral("Customer Account");
    style.window = DialogWindowKind::Single;
    style.resizeHandling = false;
    style.writesWaitTextOnOpen = true;
    style.resetsReaderOnOpen = true;
    return style;
}

frmCustomer::frmCustomer(DialogHost& host, QWidget* owner) : PageDialog(customerStyle(), owner), host_(host)
{
    const auto done = [this] { ShowForm(QStringLiteral("cmdCancel")); };
    knowCommand(QStringLiteral("cmdCancel"), done);
    knowCommand(QStringLiteral("cmdSuccess"), done);
    knowCommand(QStringLiteral("CustomerPayment"), [this] {
        // The customer is read when the command runs, not when it is registered, so it is the one
        // the page last reported. Without an ovWebBrowser as reader there is no customer and
        // nothing opens.
        if (const ovWebBrowser* account = webBrowserReader())
            CustomerPayment(account->CustomerID, account->CustomerGroup);
    });
    knowCommand(QStringLiteral("cmdRedeemPoints"), [this] {
        const ovWebBrowser* account = webBrowserReader();
        if (account && redeem_)
            redeem_->ShowForm(QStringLiteral("cmdRedeem"), account->CustomerID);
    });
}

void frmCustomer::ShowForm(const QString& pID)
{
    if (pID == QLatin1String("cmdAddNew")) {
        openAccountPage(PageAddress(consoleContext().pageSite(), QStringLiteral("/ovm/OVCustomer.asp"))
                            .add(QStringLiteral("command"), QStringLiteral("AddNew")));
    } else if (pID == QLatin1String("cmdCancel")) {
        hideWindow();
        host_.showCustomerAccounts();
    } else if (pID == QLatin1String("cmdClose")) {
        hideWindow();
        reloadMainPaneWhenVisible(host_);
    } else {
        // Whatever is not one of the commands above is taken as a customer ID: "1234" opens the
        // page with ID=1234. A new command needs its own branch before this one, or it would be
        // sent as an ID.
        openAccountPage(PageAddress(consoleContext().pageSite(), QStringLiteral("/OVM/OVCustomer.asp")).add(QStringLiteral("ID"), pID));
        // Handlers can run inside this call, another ShowForm among them, so the window may show a
        // different page by the time it returns.
        QCoreApplication::processEvents();
    }
}

void frmCustomer::openAccountPage(const PageAddress& address)
{
    openPage(address, {false, host_.operatorAuthorization()}, Modality::Modeless);
}

void frmCustomer::CustomerPayment(const QString& customerId, const QString& customerGroup)
{
    // With no shift active the request is dropped without a message.
    if (consoleContext().shiftActive && payment_)
        payment_->ShowForm(QStringLiteral("AddPayment"), customerId, noBill, 0, closingBillAllowed, customerGroup);
}

// The window paints its wait text before the navigation starts. An opening
// the operator asked for while it painted (a command run meanwhile) is the
// later one and stands: this page is not asked for.
void frmCustomer::showPageOverWaitText(const PageAddress& address, const PageOpenOptions& options)
{
    // The number is taken before any events run. If this opening is 5 and a command run in
    // processEvents() asks for 6, 5 is no longer the last and the later page stands.
    const quint64 opening = askOpening();
    ensureLoaded();
    browser()->writeWaitText();
    browser()->show();
    showWindow(Modality::Modeless);
    QCoreApplication::processEvents();
    if (!isLastOpeningAsked(opening))
        return;
    // This goes straight to the browser rather than through openPage(), so no money command is
    // named for the page.
    browser()->open(address, options);
}

void frmCustomer::reloadPage()
{
    browser()->reload();
}

} // namespace ov::console
