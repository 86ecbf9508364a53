#pragma once

#include "console/dialogs/DialogHost.h"
#include "console/dialogs/DialogReader.h"
#include "console/dialogs/PageDialogStyle.h"
#include "console/context/MoneyCommandsInFlight.h"
#include "console/pages/PageAddress.h"
#include "console/pages/PageView.h"
#include "console/pagereaders/ovWebBrowser.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace ov::console {

class PageDialogWindow;
class PageRefusalNotice;
class frmMessageBox;

enum class Modality { Modal, Modeless };


// The frame of every page dialog: one window showing one page of the server's
// web host, read through the page command protocol. The object lives for the
// process; its window is loaded on first use, hidden or unloaded when closed,
// and loaded again (the Load steps) on the next use after an unload. The
// reader and whatever the dialog reports survive both.
//
// Each dialog's ShowForm opens its page with openPage() and closes with
// closeDialog(); the commands it knows are registered with knowCommand().
class PageDialog : public QObject {
    Q_OBJECT
public:
    // The reader is the dialog's ovWebBrowser unless a test hands another.
    explicit PageDialog(PageDialogStyle style, QWidget* owner = nullptr,
                        std::unique_ptr<DialogReader> reader = std::make_unique<ReaderOf<ovWebBrowser>>());
    ~PageDialog() override;

    void setSite(const PageSite& site) { site_ = site; }
    // The owner asked anew at each showing, for a dialog made before its owner
    // exists; nullptr: no owner (the dialog centres on the screen).
    void setOwnerSource(std::function<QWidget*()> source) { ownerSource_ = std::move(source); }
    const PageSite& site() const { return site_; }
    // Where "cmdError" shows the page's error.
    void setMessageBox(frmMessageBox* box) { messageBox_ = box; }

    bool isLoaded() const { return loaded_; }
    bool isShown() const;
    // The window and its browser, made on first need and kept for the process.
    QWidget* window();
    PageView* browser();
    DialogReader& reader() { return *reader_; }
    // The ovWebBrowser itself, for a dialog's data (null when a test handed another reader).
    ovWebBrowser* webBrowserReader();
    // What shows over the browser when the server refused the page; null before the window exists.
    PageRefusalNotice* refusalNotice() const { return notice_; }

signals:
    // The window was hidden or unloaded: a modal showing ends.
    void windowClosed();
    // The answer to a form sent before the window closed (or before another
    // opening was asked) has been acted on.
    void answerSettled();

protected:
    // Loads the window when it is not loaded.
    void ensureLoaded();
    // Opens a page of the console's folder and shows the window; a modal
    // showing returns once the window is hidden or unloaded.
    // A page whose form moves money names it: while that form is on its way
    // the command is among the console's money commands in flight.
    void openPage(const PageAddress& address, const PageOpenOptions& options, Modality modality,
                  const MoneyCommand& money = {});
    // Each opening the dialog is asked for counts: one that lets events run
    // before it opens its page checks that no later one was asked meanwhile.
    quint64 askOpening() { return ++openingsAsked_; }
    bool isLastOpeningAsked(quint64 opening) const { return opening == openingsAsked_; }
    // A money command of this window, named by its caption, with what it was opened with.
    MoneyCommand moneyCommand(const QList<MoneyCommand::Value>& values) const;
    void showWindow(Modality modality, bool waitWhenModal = true);
    // Closes as the dialog's style says: hides or unloads.
    void closeDialog();
    void hideWindow();
    // Unloads the window; while a form of its page is on its way, the window
    // goes but the page stays until the answer has come and been acted on.
    void unloadWindow();
    // The window was closed, or another opening asked, while its form was on
    // its way, and the answer is awaited or being acted on: no one is looking
    // at it.
    bool closedAwaitingAnswer() const { return answerAwaited_; }
    // "cmdCancel" hides the window; "cmdClose" hides it and has the main
    // window's right-hand pane show its page again when in view. False for
    // any other command.
    bool takeClosingCommand(const QString& command, DialogHost& host);
    void waitWhileShown();

    void knowCommand(const QString& command, std::function<void()> action);
    // "cmdError": the page's error text and number go to the message box as a notice.
    void showPageError();

    // A completed page (when the style reads on load) and each click are read
    // and handed to the command handler.
    virtual void onPageLoaded(const PageSnapshot& snapshot);
    virtual void onPageClicked(const PageSnapshot& snapshot);
    void runCommandHandler();
    void onClickWhileSending(const PageSnapshot& snapshot);

    const PageDialogStyle& style() const { return style_; }

private:
    void createWindow();
    void load();
    void placeBrowser();
    void showRefusal(int httpStatus, const QUrl& url);
    void cancelByKey();
    void awaitAnswer();
    void finishAwaitedAnswer();
    void unloadNow();
    void settleAnswer();
    bool answerOwed() const;
    std::optional<MoneyCommand> moneyOnItsWay() const;
    void waitForOwedAnswer();
    void centreOnOwner();
    QString caption() const;
    void followOwner();
    qreal dotsPerInch() const;

    PageDialogStyle style_;
    std::unique_ptr<DialogReader> reader_;
    QPointer<QWidget> owner_;
    std::function<QWidget*()> ownerSource_;
    // An owner that goes first takes its owned window with it.
    QPointer<PageDialogWindow> window_;
    PageView* view_ = nullptr;
    PageRefusalNotice* notice_ = nullptr;
    PageSite site_;
    MoneyCommand money_; // what the page opened moves, if money
    frmMessageBox* messageBox_ = nullptr;
    QHash<QString, std::function<void()>> commands_;
    bool loaded_ = false;
    quint64 openingsAsked_ = 0;
    bool answerAwaited_ = false;
    bool actingOnAnswer_ = false;
    // The opening asked while an answer was owed, made once it has been acted on.
    std::function<void()> afterAnswer_;
};

} // namespace ov::console
