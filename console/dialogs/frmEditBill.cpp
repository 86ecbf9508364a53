/*
 * Shows the editing page of one bill and acts on what the page reports. The line commands open the
 * service dialog with the values the reader holds, and a success refreshes the bill panes without
 * hiding the window. ShowForm and showBillPlainly build the same address through billPage and
 * differ only in how they open it.
 */
#include "console/dialogs/frmEditBill.h"

#include "console/dialogs/frmServices.h"

namespace ov::console {

PageDialogStyle frmEditBill::editBillStyle()
{
    PageDialogStyle style;
    style.widthTwips = 4500;
    style.heightTwips = 4000;
    style.captionNumber = 5025;
    style.caption = QStringLiteral("Edit Bill");
    style.writesWaitTextOnOpen = true;
    return style;
}

frmEditBill::frmEditBill(DialogHost& host, QWidget* owner) : ConsolePageDialog(editBillStyle(), host, owner)
{
    knowCommand(QStringLiteral("EditService"), [this] { openServiceDialog(true); });
    knowCommand(QStringLiteral("AddService"), [this] { openServiceDialog(false); });
    knowCommand(QStringLiteral("cmdCancel"), [this] { hideWindow(); });
    // Reported by the page, "cmdClose" only hides the window; passed to ShowForm, it reloads the
    // right-hand pane as well.
    knowCommand(QStringLiteral("cmdClose"), [this] { hideWindow(); });
    knowCommand(QStringLiteral("cmdSuccess"), [this] { this->host().RefreshBills(); });
}

void frmEditBill::ShowForm(const QString& pID, std::int32_t billID)
{
    if (pID == QLatin1String("cmdEditBill"))
        openModeless(billPage(billID), true);
    else if (pID == QLatin1String("cmdCancel"))
        hideWindow();
    else if (pID == QLatin1String("cmdClose"))
        hideAndReloadMainPane();
}

void frmEditBill::showBillPlainly(std::int32_t billID)
{
    // The window is loaded but not shown here, so a hidden dialog stays hidden while its page
    // changes.
    ensureLoaded();
    browser()->open(billPage(billID));
}

PageAddress frmEditBill::billPage(std::int32_t billID)
{
    return consolePage(QStringLiteral("/ovm/EditBill.asp")).add(QStringLiteral("billID"), QString::number(billID));
}

// The line's values as the page reports them; a new line has no service and line 0.
void frmEditBill::openServiceDialog(bool editLine)
{
    // services_ is empty until setServiceDialog() is called, and calling an empty std::function
    // throws.
    if (!services_)
        return;
    const ovWebBrowser& line = data();
    if (editLine)
        services_().ShowForm(QStringLiteral("cmdEditService"), line.billID, line.wsName, line.ServiceID, line.bdID,
                             line.CustomerID);
    else
        services_().ShowForm(QStringLiteral("cmdService"), line.billID, line.wsName, QString(), 0, line.CustomerID);
}

} // namespace ov::console
