#pragma once

#include "console/dialogs/PageDialog.h"

namespace ov::console {

// The server's options page, shown modally from the View menu. Each opening
// starts from the wait text and a cleared reader; the page's success or
// cancel hides the dialog, and the console reads nothing back.
class frmOptions : public PageDialog {
    Q_OBJECT
public:
    explicit frmOptions(QWidget* owner = nullptr);

    // "ShowOptions" shows the options page and returns once the dialog is closed;
    // "cmdClose" and "cmdCancel" hide it.
    void ShowForm(const QString& pID);

    static PageDialogStyle optionsStyle();
};

} // namespace ov::console
