/*
 * Shows the order list modelessly and reloads it after a success. The success handler and the load
 * handler share one flag, reloadAfterSuccess_, which makes the load that follows a success pass
 * unread.
 */
#include "console/dialogs/frmOrderedServices.h"

namespace ov::console {

PageDialogStyle frmOrderedServices::ordersStyle()
{
    PageDialogStyle style;
    style.widthTwips = 7500;
    style.heightTwips = 3000;
    style.captionNumber = 830;
    style.caption = QStringLiteral("Order List");
    style.window = DialogWindowKind::Single;
    style.writesWaitTextOnOpen = true;
    return style;
}

frmOrderedServices::frmOrderedServices(DialogHost& host, QWidget* owner)
    : ConsolePageDialog(ordersStyle(), host, owner)
{
    knowCommand(QStringLiteral("cmdCancel"), [this] { hideWindow(); });
    knowCommand(QStringLiteral("cmdClose"), [this] { hideWindow(); });
    knowCommand(QStringLiteral("cmdSuccess"), [this] { succeeded(); });
    knowCommand(QStringLiteral("cmdError"), [this] { showPageError(); });
}

void frmOrderedServices::ShowForm(const QString& pID, std::int32_t)
{
    if (pID == QLatin1String("cmdView")) {
        // A flag left from a reload that never completed would make the newly opened list pass
        // unread.
        reloadAfterSuccess_ = false;
        openModeless(consolePage(QStringLiteral("/ovm/ovOrders.asp")), true);
    } else if (pID == QLatin1String("cmdCancel")) {
        hideWindow();
    } else if (pID == QLatin1String("cmdClose")) {
        hideAndReloadMainPane();
    }
}

void frmOrderedServices::succeeded()
{
    // Set before the reload starts, so that its completion finds it.
    reloadAfterSuccess_ = true;
    browser()->reload();
    hideWindow();
}

void frmOrderedServices::onPageLoaded(const PageSnapshot& snapshot)
{
    // Works once: after a success the next load clears the flag and stops here, and the one after
    // it is read normally.
    if (reloadAfterSuccess_) {
        reloadAfterSuccess_ = false;
        return;
    }
    PageDialog::onPageLoaded(snapshot);
}

} // namespace ov::console
