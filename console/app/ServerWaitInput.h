#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QEvent;

namespace ov::rpc {
class ObjectClient;
}

namespace ov::console {

// While a call to the server waits, the console still paints and takes keys
// that move about (arrows, Tab, letters into a field), but what would start
// a command (a click, Enter, Space, Escape, a shortcut, a context menu, a
// window's close) and a key in a list (it moves the rows a command acts on)
// wait their turn: it is held and delivered, in order, once
// no call waits any more. So no command runs inside another's wait.
class ServerWaitInput : public QObject {
    Q_OBJECT
public:
    // waiting tells whether a call waits now; the owner calls release() when the waits end.
    explicit ServerWaitInput(std::function<bool()> waiting, QObject* parent = nullptr);
    ~ServerWaitInput() override;

    // Has the client's calls wait in an event loop, with the input held meanwhile.
    static ServerWaitInput* bindTo(rpc::ObjectClient& client);
    // The console's binding, once made; null before.
    static ServerWaitInput* bound();
    // A call waits now, and what would start a command is held.
    bool holding() const { return waiting_(); }

    // Delivers what was held, in the order it came.
    void release();
    bool holdsInput() const { return !held_.empty(); }

    // Whether the event would start a command.
    static bool startsCommand(const QEvent* event);
    // Whether the event moves the choice of a list (its current row and selection).
    static bool movesChoice(const QObject* receiver, const QEvent* event);

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };

    std::function<bool()> waiting_;
    std::vector<Held> held_;
};

} // namespace ov::console
