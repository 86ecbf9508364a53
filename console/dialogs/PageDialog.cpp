#include "console/dialogs/PageDialog.h"

#include "common/settings/ChangeLang.h"
#include "console/dialogs/DialogGeometry.h"
#include "console/dialogs/PageDialogWindow.h"
#include "console/dialogs/PageRefusalNotice.h"
#include "console/dialogs/frmMessageBox.h"
#include "console/context/ConsoleContext.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

namespace ov::console {
namespace {

constexpr Qt::WindowFlags fixedFrame = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

Qt::WindowFlags flagsFor(DialogWindowKind kind)
{
    switch (kind) {
    case DialogWindowKind::Dialog:
        return Qt::Dialog | fixedFrame;
    case DialogWindowKind::Single:
        return Qt::Window | fixedFrame;
    case DialogWindowKind::Sizable:
        break;
    }
    return Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint;
}

} // namespace

PageDialog::PageDialog(PageDialogStyle style, QWidget* owner, std::unique_ptr<DialogReader> reader)
    : style_(std::move(style)), reader_(std::move(reader)), owner_(owner)
{
    consoleContext().moneyInFlight.add(this, [this] { return moneyOnItsWay(); });
}

ovWebBrowser* PageDialog::webBrowserReader()
{
    auto* held = dynamic_cast<ReaderOf<ovWebBrowser>*>(reader_.get());
    return held ? &held->reader() : nullptr;
}

PageDialog::~PageDialog()
{
    delete window_;
}

bool PageDialog::isShown() const
{
    return window_ && window_->isVisible();
}

QWidget* PageDialog::window()
{
    if (!window_)
        createWindow();
    return window_;
}

PageView* PageDialog::browser()
{
    if (!window_)
        createWindow();
    return view_;
}

// The window and its browser are made once; an unload only resets them.
void PageDialog::createWindow()
{
    if (ownerSource_)
        owner_ = ownerSource_();
    window_ = new PageDialogWindow(owner_, flagsFor(style_.window));
    view_ = new PageView({style_.clickGoesOn, style_.contextMenu}, window_);
    notice_ = new PageRefusalNotice(window_);
    connect(window_, &PageDialogWindow::closeBoxPressed, this, &PageDialog::unloadWindow);
    // Its Close is the close box's: the window unloads without a page command.
    connect(notice_, &PageRefusalNotice::closeClicked, this, &PageDialog::unloadWindow);
    connect(view_, &PageView::refused, this, &PageDialog::showRefusal);
    connect(view_, &PageView::opening, notice_, &QWidget::hide);
    connect(window_, &PageDialogWindow::resized, this, [this] {
        if (style_.resizeHandling)
            placeBrowser();
    });
    connect(view_, &PageView::loaded, this, &PageDialog::onPageLoaded);
    connect(view_, &PageView::clicked, this, &PageDialog::onPageClicked);
    connect(view_, &PageView::clickedWhileSending, this, &PageDialog::onClickWhileSending);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window_);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &PageDialog::cancelByKey);
}

// Escape is the page's Cancel; a dialog whose pages have none closes as by its close box.
void PageDialog::cancelByKey()
{
    const auto cancel = commands_.find(QStringLiteral("cmdCancel"));
    if (cancel == commands_.end()) {
        unloadWindow();
        return;
    }
    const std::function<void()> run = cancel.value();
    run();
}

void PageDialog::ensureLoaded()
{
    if (!loaded_)
        load();
}

void PageDialog::load()
{
    if (!window_)
        createWindow();
    loaded_ = true;
    const qreal dpi = dotsPerInch();
    const QSize client = clientSizeForOuter(style_.widthTwips, style_.heightTwips, dpi);
    if (style_.window == DialogWindowKind::Sizable)
        window_->resize(client);
    else
        window_->setFixedSize(client);
    window_->setWindowTitle(caption());
    if (style_.captionLookedUp)
        ChangeLang::ApplyLanguage(window_);
    if (style_.loadShowsWaitPage)
        view_->showWaitPage();
    placeBrowser();
}

void PageDialog::placeBrowser()
{
    const qreal dpi = dotsPerInch();
    view_->setGeometry(QRect(QPoint(0, 0), browserSize(outerSizeForClient(window_->size(), dpi), dpi)));
    notice_->setGeometry(view_->geometry());
}

// In place of the browser's own error page, which leads nowhere: which page, and why.
// The view reports only the refusal of its last opening, with the address that
// opening asked for, and each opening hides the notice.
void PageDialog::showRefusal(int httpStatus, const QUrl& url)
{
    if (answerAwaited_) {
        unloadNow();
        return;
    }
    if (loaded_ && PageRefusalNotice::explains(httpStatus))
        notice_->showFor(httpStatus, url.path());
}

qreal PageDialog::dotsPerInch() const
{
    const QScreen* screen = owner_ ? owner_->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() : 96.0;
}

// An owned window stays above its owner and centres on it.
void PageDialog::followOwner()
{
    if (!ownerSource_ || !window_)
        return;
    QWidget* owner = ownerSource_();
    if (owner == window_->parentWidget())
        return;
    owner_ = owner;
    window_->setParent(owner, window_->windowFlags());
}

void PageDialog::centreOnOwner()
{
    const QRect area = owner_ && owner_->isVisible() ? owner_->frameGeometry()
                       : QGuiApplication::primaryScreen()  ? QGuiApplication::primaryScreen()->availableGeometry()
                                                           : QRect();
    QRect frame = window_->frameGeometry();
    frame.moveCenter(area.center());
    window_->move(frame.topLeft());
}

void PageDialog::openPage(const PageAddress& address, const PageOpenOptions& options, Modality modality,
                          const MoneyCommand& money)
{
    const quint64 opening = askOpening();
    if (answerOwed()) {
        // The form sent from the page shown is answered first: its answer is
        // acted on (and told, the window being wanted for another page), and
        // only then does the new page replace it.
        answerAwaited_ = true;
        if (modality == Modality::Modeless) {
            afterAnswer_ = [this, address, options, opening, money] {
                if (isLastOpeningAsked(opening))
                    openPage(address, options, Modality::Modeless, money);
            };
            return;
        }
        waitForOwedAnswer();
        if (!isLastOpeningAsked(opening))
            return;
    }
    answerAwaited_ = false;
    money_ = money;
    ensureLoaded();
    if (style_.writesWaitTextOnOpen)
        view_->writeWaitText();
    if (style_.resetsReaderOnOpen)
        reader_->resetResults();
    view_->open(address, options);
    showWindow(modality);
}

bool PageDialog::answerOwed() const
{
    return window_ && (answerAwaited_ || view_->formOnItsWay());
}

MoneyCommand PageDialog::moneyCommand(const QList<MoneyCommand::Value>& values) const
{
    return {caption(), values};
}

QString PageDialog::caption() const
{
    return style_.captionLookedUp ? ChangeLang::GetText(style_.captionNumber, style_.caption) : style_.caption;
}

// Sent and not answered: the form of the page shown, or of a page whose
// window was closed (or superseded) while its answer is awaited.
std::optional<MoneyCommand> PageDialog::moneyOnItsWay() const
{
    if (money_.isEmpty() || !answerOwed())
        return std::nullopt;
    return money_;
}

void PageDialog::waitForOwedAnswer()
{
    QEventLoop loop;
    connect(this, &PageDialog::answerSettled, &loop, &QEventLoop::quit);
    while (answerOwed())
        loop.exec();
}

void PageDialog::showWindow(Modality modality, bool waitWhenModal)
{
    ensureLoaded();
    if (!window_->isVisible()) {
        followOwner();
        window_->setWindowModality(modality == Modality::Modal ? Qt::ApplicationModal : Qt::NonModal);
        centreOnOwner();
        window_->show();
    }
    window_->raise();
    window_->activateWindow();
    if (modality == Modality::Modal && waitWhenModal)
        waitWhileShown();
}

// A nested loop: the console's other windows, timers and the server's calls go on meanwhile.
void PageDialog::waitWhileShown()
{
    if (!isShown())
        return;
    QEventLoop loop;
    connect(this, &PageDialog::windowClosed, &loop, &QEventLoop::quit);
    loop.exec();
}

void PageDialog::closeDialog()
{
    if (style_.closeUnloads)
        unloadWindow();
    else
        hideWindow();
}

void PageDialog::hideWindow()
{
    if (window_)
        window_->hide();
    emit windowClosed();
}

bool PageDialog::takeClosingCommand(const QString& command, DialogHost& host)
{
    if (command == QLatin1String("cmdCancel")) {
        hideWindow();
        return true;
    }
    if (command == QLatin1String("cmdClose")) {
        hideWindow();
        reloadMainPaneWhenVisible(host);
        return true;
    }
    return false;
}

// The window goes away as if it had never been loaded; the next use runs Load again.
void PageDialog::unloadWindow()
{
    if (window_ && !actingOnAnswer_ && (answerAwaited_ || view_->formOnItsWay())) {
        awaitAnswer();
        return;
    }
    unloadNow();
}

void PageDialog::unloadNow()
{
    const bool answerSettles = answerAwaited_;
    answerAwaited_ = false;
    money_ = {};
    if (window_) {
        window_->hide();
        notice_->hide();
        view_->reset();
    }
    loaded_ = false;
    emit windowClosed();
    if (answerSettles)
        settleAnswer();
}

// The form has left for the server, which may well act on it: the operator
// no longer sees the window, but its answer is still taken and acted on as
// for an open window, and only then is the window unloaded.
void PageDialog::awaitAnswer()
{
    answerAwaited_ = true;
    window_->hide();
    notice_->hide();
    emit windowClosed();
}

// The awaited answer has been acted on: an opening asked meanwhile goes on now.
void PageDialog::settleAnswer()
{
    emit answerSettled();
    if (!afterAnswer_)
        return;
    std::function<void()> next = std::move(afterAnswer_);
    afterAnswer_ = nullptr;
    QTimer::singleShot(0, this, std::move(next));
}

void PageDialog::finishAwaitedAnswer()
{
    if (answerAwaited_)
        unloadNow();
}

void PageDialog::knowCommand(const QString& command, std::function<void()> action)
{
    commands_.insert(command, std::move(action));
}

void PageDialog::showPageError()
{
    if (messageBox_)
        messageBox_->ShowForm(QStringLiteral("ShowMessage"), reader_->ErrorMsg(), reader_->ErrorID(), QString(), 1);
}

void PageDialog::onPageLoaded(const PageSnapshot& snapshot)
{
    if (loaded_ && style_.readsOnLoad) {
        reader_->FindSelected(snapshot);
        // A page that loads is no form on its way: its commands close the window now.
        actingOnAnswer_ = true;
        runCommandHandler();
        actingOnAnswer_ = false;
    }
    finishAwaitedAnswer();
}

void PageDialog::onPageClicked(const PageSnapshot& snapshot)
{
    if (!loaded_)
        return;
    reader_->FindSelected(snapshot);
    runCommandHandler();
}

// The page's Cancel, pressed while its form is on its way, cannot call the
// form back: the window closes as by its close box, and the answer is still
// taken and told. Any other click waits for the answer's page.
void PageDialog::onClickWhileSending(const PageSnapshot& snapshot)
{
    if (!loaded_ || !isShown())
        return;
    reader_->FindSelected(snapshot);
    if (reader_->ValidObject() && reader_->ValidCommand() && reader_->SelectedCommand() == QLatin1String("cmdCancel"))
        awaitAnswer();
}

// Acts only on a command inside a marker, and only on the commands this dialog knows.
void PageDialog::runCommandHandler()
{
    if (!reader_->ValidObject() || !reader_->ValidCommand())
        return;
    const auto action = commands_.find(reader_->SelectedCommand());
    if (action == commands_.end())
        return;
    const std::function<void()> run = action.value();
    run();
}

} // namespace ov::console
