/*
 * Opens the member logon page for a customer and a bill, and closes the window according to the
 * command the page reports. ShowForm puts the member's credentials, the amounts, the bill and the
 * workstation into the address and names the payment as a money command. The handlers registered
 * in the constructor take the outcome: both kinds of success hide the window, while an error goes
 * to the message box and leaves it open.
 */
#include "console/dialogs/frmLogonCustomer.h"

#include "console/context/ConsoleContext.h"

namespace ov::console {

PageDialogStyle frmLogonCustomer::logonCustomerStyle()
{
    PageDialogStyle style;
    style.widthTwips = 5000;
    style.heightTwips = 3500;
    style.captionNumber = 225;
    style.caption = QStringLiteral("Logon Member");
    style.window = DialogWindowKind::Sizable;
    style.writesWaitTextOnOpen = true;
    return style;
}

frmLogonCustomer::frmLogonCustomer(DialogHost& host, QWidget* owner)
    : PageDialog(logonCustomerStyle(), owner), host_(host)
{
    // A cancel from the page takes the same way as a caller's, through ShowForm to
    // takeClosingCommand().
    knowCommand(QStringLiteral("cmdCancel"), [this] { ShowForm(QStringLiteral("cmdCancel")); });
    // Unlike "cmdSuccessPrint" below, this outcome leaves the bill panes as they are.
    knowCommand(QStringLiteral("cmdSuccess"), [this] { hideWindow(); });
    // The session's bill may have changed; nothing is printed here.
    knowCommand(QStringLiteral("cmdSuccessPrint"), [this] {
        host_.RefreshBills();
        hideWindow();
    });
    knowCommand(QStringLiteral("cmdError"), [this] { showPageError(); });
}

// The page reads the member's id and password from the query as they are; the
// views keep no history on disk and the web host logs no query strings.
void frmLogonCustomer::ShowForm(const QString& pID, const QString& CustomerID, const QString& CustomerPassword,
                                Currency credit, Currency payment, std::int32_t billID, const QString& pWsName)
{
    if (pID == QLatin1String("cmdLogon")) {
        const PageAddress address = PageAddress(consoleContext().pageSite(), QStringLiteral("/ovm/OVLogonCustomer.asp"))
                                        .add(QStringLiteral("CustomerID"), CustomerID)
                                        .add(QStringLiteral("CustomerPassword"), CustomerPassword)
                                        .add(QStringLiteral("Credit"), credit.toString())
                                        .add(QStringLiteral("Payment"), payment.toString())
                                        .add(QStringLiteral("BillID"), QString::number(billID))
                                        .add(QStringLiteral("wsName"), pWsName);
        PageOpenOptions options;
        options.noHistory = true;
        // The money command carries the customer and the payment alone; the credit, the bill and
        // the workstation reach the page but are not part of the command.
        openPage(address, options, Modality::Modeless,
                 moneyCommand({{QStringLiteral("customer"), CustomerID}, {QStringLiteral("amount"), payment.toString()}}));
    } else {
        // Other text is ignored, since the result that would tell it apart is not used.
        takeClosingCommand(pID, host_);
    }
}

} // namespace ov::console
