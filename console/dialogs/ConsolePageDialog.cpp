/*
 * Gives desk dialogs their shared steps on top of PageDialog, from building a page's address to
 * opening it and closing again.
 */
#include "console/dialogs/ConsolePageDialog.h"

#include "console/context/ConsoleContext.h"

namespace ov::console {

ConsolePageDialog::ConsolePageDialog(PageDialogStyle style, DialogHost& host, QWidget* owner)
    : PageDialog(std::move(style), owner), host_(host)
{
}

PageAddress ConsolePageDialog::consolePage(const QString& path)
{
    // Taken from the context on each call, so a server name or port set after construction still
    // counts.
    setSite(consoleContext().pageSite());
    return PageAddress(site(), path);
}

void ConsolePageDialog::openModeless(const PageAddress& address, bool withOperatorHeader)
{
    PageOpenOptions options;
    if (withOperatorHeader)
        options.authorization = host_.operatorAuthorization();
    openPage(address, options, Modality::Modeless);
}

void ConsolePageDialog::hideAndReloadMainPane()
{
    hideWindow();
    reloadMainPaneWhenVisible(host_);
}

const ovWebBrowser& ConsolePageDialog::data()
{
    // Returned when the dialog holds another kind of reader; static, so the reference outlives the
    // call.
    static const ovWebBrowser empty;
    const ovWebBrowser* reader = webBrowserReader();
    return reader ? *reader : empty;
}

} // namespace ov::console
