#include "console/dialogs/frmNewShift.h"

#include "console/context/ConsoleContext.h"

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
        consoleContext().logonOK = false;
        ShowForm(QStringLiteral("cmdCancel"));
    };
    knowCommand(QStringLiteral("cmdCancel"), declined);
    knowCommand(QStringLiteral("cmdClose"), declined);
    knowCommand(QStringLiteral("cmdSuccess"), [this] {
        consoleContext().logonOK = true;
        unloadWindow();
    });
    knowCommand(QStringLiteral("cmdError"), [this] { showPageError(); });
}

void frmNewShift::ShowForm(const QString& pID)
{
    const QString page = QStringLiteral("/ovm/ovNewShift.asp");
    if (pID == QLatin1String("StartShift"))
        openShiftPage(PageAddress(consoleContext().pageSite(), page));
    else if (pID == QLatin1String("NewShift"))
        openShiftPage(PageAddress(consoleContext().pageSite(), page).add(QStringLiteral("action"), QStringLiteral("donewshift")));
    else if (pID == QLatin1String("cmdClose"))
        hideWindow();
    else if (pID == QLatin1String("cmdCancel"))
        unloadWindow();
}

void frmNewShift::openShiftPage(PageAddress address)
{
    setSite(consoleContext().pageSite());
    openPage(address, {}, Modality::Modal);
}

} // namespace ov::console
