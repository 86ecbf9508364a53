/*
 * Opens one shift page modally for either of two commands, which differ only in an added action
 * parameter, and leaves the closing on success to the base class, set to unload.
 */
#include "console/dialogs/frmNewShift.h"

#include "console/context/ConsoleContext.h"

namespace ov::console {

frmNewShift::frmNewShift(QWidget* owner)
    : LogonPageDialog(logonStyle(2700, 306, QStringLiteral("New Shift")), SuccessClose::Unload, owner)
{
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
    // The site comes from the context at each opening, so it matches the one the address was built
    // on.
    setSite(consoleContext().pageSite());
    openPage(address, {}, Modality::Modal);
}

} // namespace ov::console
