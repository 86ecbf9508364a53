#include "console/dialogs/ConsolePageDialog.h"

#include "console/shell/ConsoleGlobals.h"

namespace ov::console {

ConsolePageDialog::ConsolePageDialog(PageDialogStyle style, MainWindowLinks* links, QWidget* owner)
    : PageDialog(std::move(style), owner), links_(links)
{
}

PageAddress ConsolePageDialog::consolePage(const QString& path)
{
    setSite(consolePageSite());
    return PageAddress(site(), path);
}

void ConsolePageDialog::openModeless(const PageAddress& address, bool withOperatorHeader)
{
    PageOpenOptions options;
    if (withOperatorHeader && links_)
        options.authorization = links_->operatorAuthorization();
    openPage(address, options, Modality::Modeless);
}

void ConsolePageDialog::hideAndReloadMainPane()
{
    hideWindow();
    if (links_)
        links_->reloadMainPaneIfVisible();
}

const ovWebBrowser& ConsolePageDialog::data()
{
    static const ovWebBrowser empty;
    const ovWebBrowser* reader = webBrowserReader();
    return reader ? *reader : empty;
}

} // namespace ov::console
