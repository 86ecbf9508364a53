/*
 * Shows one page for a named workstation in a modeless window and routes closing commands from two
 * sides: the page's own through the constructor's handlers, the console's through ShowForm.
 */
#include "console/dialogs/frmOpenApps.h"

namespace ov::console {

PageDialogStyle frmOpenApps::openAppsStyle()
{
    PageDialogStyle style;
    style.widthTwips = 6500;
    style.heightTwips = 4000;
    style.captionNumber = 6300;
    style.caption = QStringLiteral("Open Applications List");
    style.window = DialogWindowKind::Single;
    return style;
}

frmOpenApps::frmOpenApps(DialogHost& host, QWidget* owner) : ConsolePageDialog(openAppsStyle(), host, owner)
{
    // All three only hide the window when the page reports them; the main pane is reloaded only
    // when "cmdClose" comes through ShowForm.
    for (const char* command : {"cmdCancel", "cmdClose", "cmdSuccess"})
        knowCommand(QString::fromLatin1(command), [this] { hideWindow(); });
}

void frmOpenApps::ShowForm(const QString& pID, const QString& wsName)
{
    if (pID == QLatin1String("ShowApp"))
        openModeless(consolePage(QStringLiteral("/ovm/ovOpenApplications.asp")).add(QStringLiteral("wsName"), wsName), false);
    else if (pID == QLatin1String("cmdCancel"))
        hideWindow();
    else if (pID == QLatin1String("cmdClose"))
        hideAndReloadMainPane();
}

} // namespace ov::console
