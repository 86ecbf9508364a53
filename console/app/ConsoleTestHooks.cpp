/*
 * Takes commands from standard input, one a line, and plays them on the console's windows. Bytes
 * gather in pending_ until a line is whole; each line is then queued to the event loop, where
 * run() picks the helper for it. Most helpers act on the window that attentionWindow() finds at
 * that moment, so the outcome of a command depends on what the earlier ones opened or closed. Only
 * the commands that ask for something write a line to standard output; the others give no sign of
 * success or failure. Looking at the main window goes through existingMain(), so a command does
 * not create it.
 */
#include "console/app/ConsoleTestHooks.h"

#include "console/app/ServerWaitInput.h"

#include "console/dialogs/PageRefusalNotice.h"
#include "console/pages/PageView.h"
#include "console/context/ConsoleContext.h"
#include "console/app/ConsoleWindows.h"
#include "console/statuslist/StatusListView.h"
#include "console/toolbar/ToolbarCustomizeDialog.h"
#include "console/mainwindow/frmMain.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <unistd.h>

#include <cstdio>

namespace ov::console {
namespace {

using namespace Qt::StringLiterals;

// How soon a command that waited for a call to the server is tried again.
constexpr int HeldCommandRetryMs = 10;

// A modal window comes first because it blocks input to the windows behind it. The result is null
// when the application has no modal and no active window, and callers must test for that.
QWidget* attentionWindow()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// Name, class and title are there for every window. The other keys are added only where they
// apply, so a missing "pageReady" means that the window has no page view, not that its page is
// still loading.
QJsonObject describeWindow(QWidget* window)
{
    QJsonObject out{{u"name"_s, window->objectName()},
                    {u"class"_s, QString::fromLatin1(window->metaObject()->className())},
                    {u"title"_s, window->windowTitle()}};
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
        out.insert(u"text"_s, box->text());
        out.insert(u"detail"_s, box->detailedText());
    }
    // A notice that exists but is hidden is left out, so the key itself tells that the operator
    // sees a refusal.
    if (auto* notice = window->findChild<PageRefusalNotice*>(); notice && notice->isVisible())
        out.insert(u"notice"_s, notice->text());
    // A page dialog acts on the clicks of a page once it has taken its load.
    if (auto* view = window->findChild<PageView*>())
        out.insert(u"pageReady"_s, view->hasDocument());
    if (QWidget* owner = window->parentWidget())
        out.insert(u"owner"_s, owner->objectName());
    return out;
}

QJsonArray rectOf(const QRect& r)
{
    return {r.x(), r.y(), r.width(), r.height()};
}

// Every shown item of the toolbar has its button on the bar (none went to the overflow menu).
bool toolbarWhole(const frmMain& main)
{
    QToolBar* bar = main.tbToolBar();
    for (QAction* action : bar->actions()) {
        // Hidden actions and separators take no button that the operator could miss.
        if (!action->isVisible() || action->isSeparator())
            continue;
        // The button's geometry is in the bar's coordinates, hence the test against rect(). In a
        // bar 400 wide, a button at x 380 with width 40 reaches 419 and so fails.
        const QWidget* button = bar->widgetForAction(action);
        if (!button || !button->isVisible() || !bar->rect().contains(button->geometry()))
            return false;
    }
    return true;
}

// Every row of the tree shows within its view, its label not cut.
bool treeWhole(const frmMain& main)
{
    QTreeWidget* tree = main.tvTreeView();
    const QRect room = tree->viewport()->rect();
    // QTreeView makes sizeHintForColumn() protected while its base class has it public. The cast
    // allows the call, and being virtual it still reaches the tree's own measurement.
    if (static_cast<const QAbstractItemView*>(tree)->sizeHintForColumn(0) > room.width())
        return false;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        // A row under a collapsed parent has a null rectangle, which contains() refuses, so a tree
        // that is not fully expanded is not whole.
        if (!room.contains(tree->visualItemRect(*it)))
            return false;
    }
    return true;
}

QJsonObject describeMain(frmMain* main)
{
    // Before the main window is made there is nothing more to tell, and the accessors below need a
    // real window.
    if (!main)
        return {{u"exists"_s, false}};
    QJsonArray nodes;
    // The iterator walks parents before their children, so the labels come out as one flat list in
    // tree order, without their depth.
    for (QTreeWidgetItemIterator it(main->tvTreeView()); *it; ++it)
        nodes.append((*it)->text(0));
    return {{u"exists"_s, true},
            {u"visible"_s, main->isVisible()},
            {u"caption"_s, main->windowTitle()},
            {u"tree"_s, nodes},
            {u"activeList"_s, main->activeList()},
            {u"openBills"_s, main->pcOpenBills()->isVisible()},
            {u"newCard"_s, main->pcNewCard()->isVisible()},
            {u"browser"_s, main->ovBrowser()->isVisible()},
            {u"pagesShown"_s, main->ovBrowser()->hasDocument() && main->wbOpenBills()->hasDocument() &&
                                  main->wbNewCard()->hasDocument()},
            {u"panel1"_s, main->statusPanel(1)->text()},
            {u"panel2"_s, main->statusPanel(2)->text()},
            {u"toolbar"_s, ToolbarLayout::toText(main->toolbarArrangement())},
            {u"toolbarWhole"_s, toolbarWhole(*main)},
            {u"treeWhole"_s, treeWhole(*main)},
            {u"frame"_s, rectOf(main->frameGeometry())},
            {u"screen"_s, main->screen() ? rectOf(main->screen()->availableGeometry()) : QJsonArray()},
            {u"placement"_s, QJsonArray{main->leftTwips(), main->topTwips(), main->widthTwips(), main->heightTwips()}}};
}

QByteArray stateLine()
{
    QJsonArray shown;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            shown.append(describeWindow(window));
    }
    const QJsonObject state{{u"windows"_s, shown}, {u"main"_s, describeMain(ConsoleWindows::existingMain())},
                            {u"logonOK"_s, consoleContext().logonOK}, {u"shiftActive"_s, consoleContext().shiftActive},
                            {u"site"_s, consoleContext().serverNameIP + u':' + consoleContext().serverHttpPort}};
    // Compact JSON holds no line breaks, so the whole answer is one line and the reader can take
    // the newline as its end.
    return "state " + QJsonDocument(state).toJson(QJsonDocument::Compact) + '\n';
}

void pressKey(int key)
{
    QWidget* target = attentionWindow();
    if (!target)
        return;
    // Both events go to the window itself, not to its focused child. sendEvent() returns only when
    // the event is handled, so if the press opens a nested event loop the release waits until that
    // loop ends.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

void chooseMenu(const QByteArray& name)
{
    if (frmMain* main = ConsoleWindows::existingMain()) {
        if (QAction* item = main->menuItem(QString::fromLatin1(name)))
            item->trigger();
    }
}

void customize(const QList<QByteArray>& words)
{
    auto* dialog = qobject_cast<ToolbarCustomizeDialog*>(attentionWindow());
    // selectItem() runs inside the test, so the steps below work on the item just selected.
    // "customize ID up" splits into three words; a doubled space adds an empty fourth, and the
    // command is then ignored.
    if (!dialog || words.size() != 3 || !dialog->selectItem(QString::fromLatin1(words[1])))
        return;
    if (words[2] == "up")
        dialog->moveCurrent(-1);
    else if (words[2] == "down")
        dialog->moveCurrent(1);
    else if (words[2] == "toggle")
        dialog->toggleCurrent();
}

// The window that has the operator's attention as the screen shows it; "shot" and the path when saved.
void saveShot(const QString& path)
{
    QWidget* window = attentionWindow();
    if (!window)
        window = ConsoleWindows::existingMain();
    // Each condition guards the next: no window, no screen or a failed save all give "shot
    // failed", so the caller gets an answer in every case. save() chooses the image format by the
    // suffix of the path.
    const bool saved = window && window->screen() && window->screen()->grabWindow(window->winId()).save(path);
    const QByteArray line = "shot " + (saved ? path.toUtf8() : QByteArray("failed")) + '\n';
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
    std::fflush(stdout);
}

void writeLine(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
    // Standard output is buffered when it is a pipe; without the flush the test could wait for a
    // line that has not left the process.
    std::fflush(stdout);
}

void answerPage(const QVariant& result)
{
    // A JSON document takes only an array or object at its top, so the value is wrapped in an
    // array and the brackets are cut off again. The result 5 becomes "[5]", and mid(1, 1) leaves
    // "5"; an invalid variant becomes "[null]" and leaves "null".
    const QJsonValue value = QJsonValue::fromVariant(result);
    const QByteArray json = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    writeLine("page " + json.mid(1, json.size() - 2) + '\n');
}

// The page of the window that has the operator's attention: a page dialog shows one view.
void runInPage(const QString& script)
{
    QWidget* window = attentionWindow();
    auto* view = window ? window->findChild<QWebEngineView*>() : nullptr;
    if (!view) {
        // Without a page the answer is null at once, so the caller is not left waiting.
        answerPage({});
        return;
    }
    // The script runs asynchronously and its answer is written from the callback. A "state" sent
    // right after may therefore be answered first.
    view->page()->runJavaScript(script, [](const QVariant& result) { answerPage(result); });
}

} // namespace

bool ConsoleTestHooks::enabled()
{
    return qEnvironmentVariable(EnvironmentName) == u"1"_s;
}

void ConsoleTestHooks::install()
{
    if (enabled())
        new ConsoleTestHooks;
}

// The application object is the parent and deletes the hooks, so it must exist before install() is
// called.
ConsoleTestHooks::ConsoleTestHooks() : QObject(QCoreApplication::instance())
{
    input_ = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(input_, &QSocketNotifier::activated, this, &ConsoleTestHooks::readCommands);
}

void ConsoleTestHooks::readCommands()
{
    char buffer[512];
    // One read for each signal takes what is there, up to 512 bytes. A longer command is put
    // together over several signals.
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // At the end of input the descriptor stays readable, so the notifier would fire without pause
    // if it were left enabled.
    if (got <= 0) {
        input_->setEnabled(false);
        return;
    }
    pending_.append(buffer, got);
    qsizetype end;
    // One read may hold several commands or part of one. From "state\nclo" the loop queues "state"
    // and keeps "clo" until the rest arrives; trimmed() also drops a carriage return.
    while ((end = pending_.indexOf('\n')) >= 0) {
        const QByteArray command = pending_.left(end).trimmed();
        pending_.remove(0, end + 1);
        // Each command runs from the event loop of its own: one may open a nested loop.
        QMetaObject::invokeMethod(this, [this, command] { run(command); }, Qt::QueuedConnection);
    }
}

// The test's commands stand for the operator: while a call to the server
// waits they wait their turn too, and so does a look at the windows.
void ConsoleTestHooks::run(const QByteArray& command)
{
    if (const ServerWaitInput* input = ServerWaitInput::bound(); input && input->holding()) {
        // A timer brings the command back later, so this call returns and the event loop stays
        // free while the server call waits.
        QTimer::singleShot(HeldCommandRetryMs, this, [this, command] { run(command); });
        return;
    }
    // The line is already trimmed, so "menu" or "shot" without an argument lacks the space its
    // prefix needs and matches no branch. Unknown commands are dropped without an answer.
    if (command == "state") {
        const QByteArray line = stateLine();
        std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
        std::fflush(stdout);
    } else if (command == "key Return") {
        pressKey(Qt::Key_Return);
    } else if (command == "key Escape") {
        pressKey(Qt::Key_Escape);
    } else if (command.startsWith("menu ")) {
        // The prefix "menu " is five characters long, as are "shot " and "page " below; what
        // follows is passed on whole, inner spaces included.
        chooseMenu(command.mid(5));
    } else if (command.startsWith("customize ")) {
        customize(command.split(' '));
    } else if (command.startsWith("shot ")) {
        saveShot(QString::fromUtf8(command.mid(5)));
    } else if (command.startsWith("page ")) {
        runInPage(QString::fromUtf8(command.mid(5)));
    } else if (command == "close") {
        if (QWidget* window = attentionWindow())
            window->close();
    }
}

} // namespace ov::console
