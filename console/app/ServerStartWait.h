#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace ov::console {

// Gets the console a server to bind to: when the server's socket does not
// accept, starts the server program and waits, on the event loop, until the
// socket accepts, the started server has ended on its own, or the time is up.
// The socket decides, not the program that was started: when two consoles
// start together, the second server finds the first one's lock and ends, and
// both consoles bind to the first. So a started server that ends while
// another holds the lock ends nothing; one that ends with the lock free does
// not come up.
class ServerStartWait : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Waiting, Reachable, ProgramNotStarted, StartedServerEnded, TimedOut };

    struct Actions {
        std::function<bool()> socketAccepts;
        // False when the program is missing or cannot be run.
        std::function<bool()> startServer;
        // True once the started server has ended.
        std::function<bool()> startedServerEnded;
        // True while another server holds the program folder's lock.
        std::function<bool()> anotherServerHoldsTheLock;
    };

    static constexpr int PollMs = 100;
    // How long a started server has to open its socket, in whole seconds of
    // the setting; a value that is no positive number gives the default.
    static constexpr int DefaultTimeoutSeconds = 30;
    static int timeoutMsOf(const QString& seconds);

    ServerStartWait(Actions actions, int timeoutMs, int pollMs = PollMs);

    // Decides at once when the socket accepts or the program cannot be
    // started; otherwise the outcome comes with finished().
    void begin();
    Outcome outcome() const { return outcome_; }

signals:
    void finished(ov::console::ServerStartWait::Outcome outcome);

private:
    void poll();
    bool startedServerEndedAlone();
    void finish(Outcome outcome);

    Actions actions_;
    int timeoutMs_;
    QTimer pollTimer_;
    QDeadlineTimer deadline_;
    bool startedServerGone_ = false;
    Outcome outcome_ = Outcome::Waiting;
};

} // namespace ov::console
