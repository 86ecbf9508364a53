/*
 * Registers the page commands common to the logon dialogs, each storing its outcome in the shared
 * context before it closes the window.
 */
#include "console/dialogs/LogonPageDialog.h"

#include "console/context/ConsoleContext.h"

namespace ov::console {

PageDialogStyle LogonPageDialog::logonStyle(int heightTwips, std::int16_t captionNumber, const QString& caption)
{
    PageDialogStyle style;
    style.widthTwips = 4500;
    style.heightTwips = heightTwips;
    style.captionNumber = captionNumber;
    style.caption = caption;
    return style;
}

LogonPageDialog::LogonPageDialog(PageDialogStyle style, SuccessClose successClose, QWidget* owner)
    : PageDialog(std::move(style), owner)
{
    const auto declined = [this] {
        consoleContext().logonOK = false;
        // ShowForm is pure virtual here; the call is sound because it runs on a page command,
        // after the derived dialog is built.
        ShowForm(QStringLiteral("cmdCancel"));
    };
    knowCommand(QStringLiteral("cmdCancel"), declined);
    knowCommand(QStringLiteral("cmdClose"), declined);
    // successClose is captured by value, since the constructor's parameter is gone when the
    // command runs.
    knowCommand(QStringLiteral("cmdSuccess"), [this, successClose] {
        consoleContext().logonOK = true;
        if (successClose == SuccessClose::Hide)
            hideWindow();
        else
            unloadWindow();
    });
    knowCommand(QStringLiteral("cmdError"), [this] { showPageError(); });
}

} // namespace ov::console
