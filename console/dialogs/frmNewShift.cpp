#include "console/dialogs/frmNewShift.h"

#include "console/app/ConsoleGlobals.h"

namespace ov::console {

PageDialogStyle frmNewShift::newShiftStyle()
{
    PageDialogStyle style;
    style.widthTwips = 4500;
    style.heightTwips = 2700;
    style.captionNumber = 306;
    style.caption = QStringLiteral("New Shift");
    return style;
}

frmNewShift::frmNewShift(QWidget* owner) : PageDialog(newShiftStyle(), owner)
{
    const auto declined = [this] {
        gLogonOK = false;
        ShowForm(QStringLiteral("cmdCancel"));
    };
    knowCommand(QStringLiteral("cmdCancel"), declined);
    knowCommand(QStringLiteral("cmdClose"), declined);
    knowCommand(QStringLiteral("cmdSuccess"), [this] {
        gLogonOK = true;
        unloadWindow();
    });
    knowCommand(QStringLiteral("cmdError"), [this] { showPageError(); });
}

void frmNewShift::ShowForm(const QString& pID)
{
    const QString page = QStringLiteral("/ovm/ovNewShift.asp");
    if (pID == QLatin1String("StartShift"))
        openShiftPage(PageAddress(consolePageSite(), page));
    else if (pID == QLatin1String("NewShift"))
        openShiftPage(PageAddress(consolePageSite(), page).add(QStringLiteral("action"), QStringLiteral("donewshift")));
    else if (pID == QLatin1String("cmdClose"))
        hideWindow();
    else if (pID == QLatin1String("cmdCancel"))
        unloadWindow();
}

void frmNewShift::openShiftPage(PageAddress address)
{
    setSite(consolePageSite());
    openPage(address, {}, Modality::Modal);
}

} // namespace ov::console
