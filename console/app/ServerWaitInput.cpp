#include "console/app/ServerWaitInput.h"

#include "common/rpc/ObjectClient.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace ov::console {
namespace {

ServerWaitInput*& boundInput()
{
    static ServerWaitInput* input = nullptr;
    return input;
}

void closeWindow(QObject* window)
{
    if (auto* widget = qobject_cast<QWidget*>(window))
        widget->close();
    else if (auto* surface = qobject_cast<QWindow*>(window))
        surface->close();
}

bool commandKey(const QKeyEvent* key)
{
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Escape:
    case Qt::Key_Delete:
    case Qt::Key_Menu:
        return true;
    default:
        break;
    }
    if (key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F35)
        return true;
    return (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
}

} // namespace

ServerWaitInput::ServerWaitInput(std::function<bool()> waiting, QObject* parent)
    : QObject(parent), waiting_(std::move(waiting))
{
    QCoreApplication::instance()->installEventFilter(this);
}

ServerWaitInput::~ServerWaitInput()
{
    if (boundInput() == this)
        boundInput() = nullptr;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

// A connection that is gone holds nothing: its waits are ending, and the
// operator answers what the loss shows (the server's down box) at once.
ServerWaitInput* ServerWaitInput::bindTo(rpc::ObjectClient& client)
{
    client.setWaitsInEventLoop(true);
    auto* input = new ServerWaitInput([&client] { return client.isWaiting() && client.isConnected(); }, &client);
    connect(&client, &rpc::ObjectClient::waitsEnded, input, &ServerWaitInput::release);
    boundInput() = input;
    return input;
}

ServerWaitInput* ServerWaitInput::bound()
{
    return boundInput();
}

bool ServerWaitInput::startsCommand(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::Close:
    case QEvent::Drop:
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return commandKey(static_cast<const QKeyEvent*>(event));
    default:
        return false;
    }
}

// A key in a list moves its choice, which is what a command acts on and
// what the menus are built for: it waits for the call as a command does.
bool ServerWaitInput::movesChoice(const QObject* receiver, const QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    return qobject_cast<const QAbstractItemView*>(receiver) != nullptr;
}

bool ServerWaitInput::eventFilter(QObject* receiver, QEvent* event)
{
    if (!(startsCommand(event) || movesChoice(receiver, event)) || !waiting_())
        return false;
    held_.push_back(Held{receiver, std::unique_ptr<QEvent>(event->clone())});
    // A close held is refused for now: the window stays until its turn.
    if (event->type() == QEvent::Close)
        event->ignore();
    return true;
}

// Posted in the order they came: one that starts a call that waits has the
// rest held again, behind it.
void ServerWaitInput::release()
{
    std::vector<Held> held = std::move(held_);
    held_.clear();
    for (Held& next : held) {
        if (!next.receiver)
            continue;
        // A window closes by its close(), not by a close event sent to it afresh.
        if (next.event->type() == QEvent::Close)
            QMetaObject::invokeMethod(next.receiver, [receiver = next.receiver] { closeWindow(receiver); },
                                      Qt::QueuedConnection);
        else
            QCoreApplication::postEvent(next.receiver, next.event.release());
    }
}

} // namespace ov::console
