#pragma once

#include "console/dialogs/PageDialog.h"

#include <QList>

#include <cstdint>
#include <memory>

namespace ov::console {

// The console's message box: every notice, page error and confirmation shows
// as the message page of the server's web host, which offers "cmdOK" and
// "cmdCancel". A confirmation's answer is OVActionApproved once ShowForm returns.
//
// A message asked for while another is shown (a callback in the first one's
// loop) shows at once; once it is answered the older one shows again. Each
// showing keeps its own answer, and one that ends unanswered is declined.
class frmMessageBox : public PageDialog {
    Q_OBJECT
public:
    explicit frmMessageBox(QWidget* owner = nullptr);

    // "ShowMessage" shows the message modally; "cmdClose" and "cmdCancel" hide the box.
    void ShowForm(const QString& pID, const QString& msgEnglish = {}, const QString& msgID = {},
                  const QString& msgParametar = {}, std::int16_t MsgBoxStyle = 0);

    bool OVActionApproved = false;

    static PageDialogStyle messageBoxStyle();

signals:
    void showingEnded();

protected:
    void onPageLoaded(const PageSnapshot& snapshot) override;

private:
    void focusDefaultButton();
    struct Showing {
        PageAddress address;
        bool approved = false;
        bool ended = false;
    };

    void showMessage(const QString& msgEnglish, const QString& msgID, const QString& msgParametar, std::int16_t style);
    void present(const Showing& showing);
    void answer(bool approved);
    void endEveryShowing();

    QList<std::shared_ptr<Showing>> showings_; // the newest last
};

} // namespace ov::console
