#include "console/dialogs/frmMessageBox.h"

#include <QEventLoop>
#include <QWebEnginePage>
#include <QWebEngineScript>

namespace ov::console {

PageDialogStyle frmMessageBox::messageBoxStyle()
{
    PageDialogStyle style;
    style.widthTwips = 4500;
    style.heightTwips = 2000;
    style.caption = QStringLiteral("DE Vidovur");
    style.captionLookedUp = false;
    style.window = DialogWindowKind::Single;
    style.resizeHandling = false;
    style.readsOnLoad = false;  // the message page never answers by itself
    style.clickGoesOn = false;  // links and buttons only report their command
    return style;
}

frmMessageBox::frmMessageBox(QWidget* owner) : PageDialog(messageBoxStyle(), owner)
{
    knowCommand(QStringLiteral("cmdOK"), [this] { answer(true); });
    knowCommand(QStringLiteral("cmdCancel"), [this] { answer(false); });
    // Hidden by a command from outside or unloaded by its close box: whatever
    // waits ends unanswered.
    connect(this, &PageDialog::windowClosed, this, &frmMessageBox::endEveryShowing);
}

void frmMessageBox::ShowForm(const QString& pID, const QString& msgEnglish, const QString& msgID,
                             const QString& msgParametar, std::int16_t MsgBoxStyle)
{
    if (pID == QLatin1String("ShowMessage"))
        showMessage(msgEnglish, msgID, msgParametar, MsgBoxStyle);
    else if (pID == QLatin1String("cmdClose") || pID == QLatin1String("cmdCancel"))
        hideWindow();
}

void frmMessageBox::showMessage(const QString& msgEnglish, const QString& msgID, const QString& msgParametar,
                                std::int16_t style)
{
    OVActionApproved = false;
    auto showing = std::make_shared<Showing>(Showing{PageAddress(site(), QStringLiteral("/OVM/OVMessageBox.asp"))
                                                         .add(QStringLiteral("msgID"), msgID)
                                                         .add(QStringLiteral("Message"), msgEnglish)
                                                         .add(QStringLiteral("msgParametar"), msgParametar)
                                                         .add(QStringLiteral("msgStyle"), QString::number(style))});
    showings_.append(showing);
    present(*showing);
    if (!showing->ended) {
        QEventLoop loop;
        connect(this, &frmMessageBox::showingEnded, &loop, [&] {
            if (showing->ended)
                loop.quit();
        });
        loop.exec();
    }
    OVActionApproved = showing->approved;
}

void frmMessageBox::present(const Showing& showing)
{
    ensureLoaded();
    browser()->writeWaitText();
    browser()->open(showing.address);
    showWindow(Modality::Modal, false);
}

// The answer belongs to the message shown, the newest; an older one then shows again.
void frmMessageBox::answer(bool approved)
{
    OVActionApproved = approved;
    if (showings_.isEmpty()) {
        ShowForm(QStringLiteral("cmdCancel"), QString(), QString(), QString(), 0);
        return;
    }
    const std::shared_ptr<Showing> shown = showings_.takeLast();
    shown->approved = approved;
    shown->ended = true;
    if (showings_.isEmpty())
        ShowForm(QStringLiteral("cmdCancel"), QString(), QString(), QString(), 0);
    else
        present(*showings_.last());
    emit showingEnded();
}

void frmMessageBox::onPageLoaded(const PageSnapshot& snapshot)
{
    PageDialog::onPageLoaded(snapshot);
    focusDefaultButton();
}

// Enter answers the box at once: the keys go to its page, and the page's
// default button (one marked autofocus, else its first) has the focus,
// unless the page has put the focus somewhere itself.
void frmMessageBox::focusDefaultButton()
{
    if (!isShown())
        return;
    browser()->setFocus(Qt::ActiveWindowFocusReason);
    browser()->page()->runJavaScript(
        QStringLiteral("(function () { var active = document.activeElement;"
                       " if (active && active !== document.body && active !== document.documentElement) return;"
                       " var button = document.querySelector('[autofocus]') ||"
                       " document.querySelector('button, input[type=submit], input[type=button]');"
                       " if (button) button.focus(); })();"),
        QWebEngineScript::ApplicationWorld);
}

void frmMessageBox::endEveryShowing()
{
    const QList<std::shared_ptr<Showing>> ending = showings_;
    showings_.clear();
    for (const auto& showing : ending)
        showing->ended = true;
    if (!ending.isEmpty())
        emit showingEnded();
}

} // namespace ov::console
