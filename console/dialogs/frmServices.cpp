/*
 * Opens one service page in two forms, for a bill's new service or for an existing entry, chosen
 * by the command given to ShowForm. When the page reports success, the edit bill dialog is brought
 * up to date if it is shown, then the host refreshes its bills and this window hides.
 */
#include "console/dialogs/frmServices.h"

#include "console/dialogs/frmEditBill.h"

namespace ov::console {

PageDialogStyle frmServices::servicesStyle()
{
    PageDialogStyle style;
    style.widthTwips = 4500;
    style.heightTwips = 3300;
    style.captionNumber = 926;
    style.caption = QStringLiteral("Services");
    style.writesWaitTextOnOpen = true;
    return style;
}

frmServices::frmServices(DialogHost& host, QWidget* owner) : ConsolePageDialog(servicesStyle(), host, owner)
{
    knowCommand(QStringLiteral("cmdSuccess"), [this] { succeeded(); });
    knowCommand(QStringLiteral("cmdCancel"), [this] { hideWindow(); });
    // Hides only; the main pane is reloaded when "cmdClose" comes through ShowForm.
    knowCommand(QStringLiteral("cmdClose"), [this] { hideWindow(); });
    knowCommand(QStringLiteral("cmdError"), [this] { showPageError(); });
}

void frmServices::ShowForm(const QString& pID, std::int32_t billID, const QString& wsName, const QString& ServiceID,
                           std::int32_t bdID, const QString& bCustomer)
{
    const QString path = QStringLiteral("/ovm/OVService.asp");
    if (pID == QLatin1String("cmdService")) {
        // ServiceID and bdID are not sent in this form, so a caller may leave them at any value.
        openModeless(consolePage(path)
                         .add(QStringLiteral("bID"), QString::number(billID))
                         .add(QStringLiteral("wsName"), wsName)
                         .add(QStringLiteral("customer"), bCustomer),
                     true);
    } else if (pID == QLatin1String("cmdEditService")) {
        // The same path as above; the action parameter marks the edit, and serviceID and bdID say
        // which entry is meant.
        openModeless(consolePage(path)
                         .add(QStringLiteral("bID"), QString::number(billID))
                         .add(QStringLiteral("action"), QStringLiteral("editservice"))
                         .add(QStringLiteral("serviceID"), ServiceID)
                         .add(QStringLiteral("wsName"), wsName)
                         .add(QStringLiteral("customer"), bCustomer)
                         .add(QStringLiteral("bdID"), QString::number(bdID)),
                     true);
    } else if (pID == QLatin1String("cmdCancel")) {
        hideWindow();
    } else if (pID == QLatin1String("cmdClose")) {
        hideAndReloadMainPane();
    }
}

// The bill shown in the edit bill dialog is the one the result page names;
// its reload goes without the operator's header.
void frmServices::succeeded()
{
    // The dialog is asked for at each success instead of being kept, and both an unset editBill_
    // and a null result mean there is none to update.
    frmEditBill* editBill = editBill_ ? editBill_() : nullptr;
    if (editBill && editBill->isShown())
        editBill->showBillPlainly(data().billID);
    // Runs even when no edit bill dialog is shown.
    host().RefreshBills();
    hideWindow();
}

} // namespace ov::console
