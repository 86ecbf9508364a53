/*
 * Runs one modal page whose address takes no parameters, and sends the page's outcomes back
 * through ShowForm so that they end in the same hideWindow call as the console's own commands.
 */
#include "console/dialogs/frmOptions.h"

#include "console/context/ConsoleContext.h"

namespace ov::console {

PageDialogStyle frmOptions::optionsStyle()
{
    PageDialogStyle style;
    style.widthTwips = 6300;
    style.heightTwips = 5300;
    style.captionNumber = 215;
    style.caption = QStringLiteral("Options");
    style.resizeHandling = false;
    style.writesWaitTextOnOpen = true;
    style.resetsReaderOnOpen = true;
    return style;
}

frmOptions::frmOptions(QWidget* owner) : PageDialog(optionsStyle(), owner)
{
    // Success and cancel share one handler, so nothing after this point can tell saved options
    // from dismissed ones.
    for (const char* command : {"cmdCancel", "cmdSuccess"})
        knowCommand(QString::fromLatin1(command), [this] { ShowForm(QStringLiteral("cmdCancel")); });
}

void frmOptions::ShowForm(const QString& pID)
{
    if (pID == QLatin1String("ShowOptions"))
        openPage(PageAddress(consoleContext().pageSite(), QStringLiteral("/ovm/OVOptions.asp")), {}, Modality::Modal);
    else if (pID == QLatin1String("cmdClose") || pID == QLatin1String("cmdCancel"))
        hideWindow();
}

} // namespace ov::console
