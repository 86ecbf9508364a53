#pragma once

#include "console/dialogs/PageDialog.h"

#include <cstdint>

namespace ov::console {

// What the employee logon and the start-shift dialogs share. Their pages do
// the work against the server; the dialog only reports the outcome in the
// console context's logonOK: "cmdCancel" and "cmdClose" clear it and close
// the dialog through its own ShowForm("cmdCancel"), "cmdSuccess" sets it and
// closes the window, "cmdError" shows the page's error and stays open.
class LogonPageDialog : public PageDialog {
    Q_OBJECT
public:
    virtual void ShowForm(const QString& pID) = 0;

protected:
    // How "cmdSuccess" closes the window.
    enum class SuccessClose { Hide, Unload };

    LogonPageDialog(PageDialogStyle style, SuccessClose successClose, QWidget* owner);

    // A fixed dialog 4500 twips wide; the height and caption are the dialog's own.
    static PageDialogStyle logonStyle(int heightTwips, std::int16_t captionNumber, const QString& caption);
};

} // namespace ov::console
