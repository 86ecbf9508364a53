#include "console/dialogs/frmPayment.h"

#include "common/automation/Conversions.h"
#include "console/dialogs/frmCustomer.h"
#include "console/context/ConsoleContext.h"

namespace ov::console {

PageDialogStyle frmPayment::paymentStyle()
{
    PageDialogStyle style;
    style.widthTwips = 4200;
    style.heightTwips = 3000;
    style.captionNumber = 7020;
    style.caption = QStringLiteral("Payment");
    style.loadShowsWaitPage = false; // an empty browser until the payment page arrives
    return style;
}

frmPayment::frmPayment(DialogHost& host, QWidget* owner) : PageDialog(paymentStyle(), owner), host_(host)
{
    knowCommand(QStringLiteral("cmdCancel"), [this] {
        hideWindow();
        unloadWindow();
    });
    knowCommand(QStringLiteral("cmdClose"), [this] { unloadWindow(); });
    knowCommand(QStringLiteral("cmdSuccess"), [this] { succeed(); });
    knowCommand(QStringLiteral("cmdSuccessPrint"), [this] {
        hideWindow();
        printReceipt();
        refreshViews();
        unloadWindow();
    });
}

void frmPayment::ShowForm(const QString& pID, const QString& CustomerID, std::int32_t bID, double Amount,
                          std::int16_t CloseBillEnabled, const QString& CustGroup)
{
    if (pID == QLatin1String("AddPayment")) {
        const PageAddress address = PageAddress(consoleContext().pageSite(), QStringLiteral("/ovm/ovAddPayment.asp"))
                                        .add(QStringLiteral("CustomerID"), CustomerID)
                                        .add(QStringLiteral("Amount"), formatNumber(Amount))
                                        .add(QStringLiteral("BillId"), QString::number(bID))
                                        .add(QStringLiteral("CloseBillEnabled"), QString::number(CloseBillEnabled))
                                        .add(QStringLiteral("Group"), CustGroup);
        openPage(address, {}, Modality::Modeless,
                 moneyCommand({{QStringLiteral("customer"), CustomerID}, {QStringLiteral("amount"), formatNumber(Amount)}}));
    } else if (pID == QLatin1String("cmdClose") || pID == QLatin1String("cmdCancel")) {
        hideWindow();
    }
}

void frmPayment::succeed()
{
    const bool unseen = closedAwaitingAnswer();
    hideWindow();
    refreshViews();
    unloadWindow();
    if (unseen)
        tellBookedUnseen();
}

// The operator closed the window before the answer came: the main window
// says what was booked, so the money is not taken twice.
void frmPayment::tellBookedUnseen()
{
    const ovWebBrowser* result = webBrowserReader();
    if (!result)
        return;
    host_.showNotice(QStringLiteral("The payment of %1 from customer %2 was booked after its window had been closed.")
                         .arg(formatNumber(result->PaymentAmount), result->CustomerID));
}

// The receipt is of what the server booked: the bill, amount and customer on the result's marker.
void frmPayment::printReceipt()
{
    if (const ovWebBrowser* result = webBrowserReader())
        host_.PrintBill(result->billID, result->PaymentAmount, result->CustomerID);
}

// The customer accounts list reloads too: a payment made from it must not
// leave the balance from before it on screen.
void frmPayment::refreshViews()
{
    if (host_.mainPaneVisible())
        host_.reloadMainPane();
    if (customer_ && customer_->isShown())
        customer_->reloadPage();
}

} // namespace ov::console
