#pragma once

#include "console/dialogs/DialogHost.h"
#include "console/dialogs/PageDialog.h"

namespace ov::console {

// A modeless page dialog of the console's desk work: it opens a page of the
// console's folder, with or without the operator's header, and closes by
// hiding, some of its closings reloading the main window's right-hand pane.
class ConsolePageDialog : public PageDialog {
    Q_OBJECT
public:
    ConsolePageDialog(PageDialogStyle style, DialogHost& host, QWidget* owner = nullptr);

protected:
    DialogHost& host() const { return host_; }
    // A page of the server's console folder; the path may carry a query of its own.
    PageAddress consolePage(const QString& path);
    // Opens the page without navigation flags and shows the window modelessly.
    void openModeless(const PageAddress& address, bool withOperatorHeader);
    // Hides the window, then reloads the right-hand pane when its browser is visible.
    void hideAndReloadMainPane();
    // The reader's data.
    const ovWebBrowser& data();

private:
    DialogHost& host_;
};

} // namespace ov::console
