#pragma once

#include "common/rpc/FrameCodec.h"
#include "common/rpc/Message.h"
#include "common/rpc/ReferenceMapper.h"
#include "common/rpc/VariantCodec.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QObject>

#include <chrono>
#include <deque>
#include <map>
#include <vector>
#include <optional>

namespace ov::rpc {

// A connection to an object server, for the console, a broker or a test.
// Calls are synchronous: by default the caller's thread reads the socket until
// the answer arrives, without running an event loop, so nothing re-enters the
// caller. A window's program may have a call wait in an event loop instead,
// so that it paints and takes keys while the server is slow: a call made
// meanwhile is sent at once and waits its turn (the server answers in order),
// and every call is answered by its own number. Notifications that arrive
// meanwhile wait and run from the event loop once no call waits, in the order
// received.
class ObjectClient : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultConnectTimeoutMs = 5000;
    static constexpr int DefaultCallTimeoutMs = 60000;

    explicit ObjectClient(QObject* parent = nullptr);
    ~ObjectClient() override;

    // Connects and presents the access code; false (and not connected) when the
    // server cannot be reached or refuses the code.
    bool connectToServer(const QString& socketPath, const QString& accessCode,
                         int timeoutMs = DefaultConnectTimeoutMs);
    // The same over a connected socket the client was given (a socket pair's end).
    bool connectToDescriptor(int descriptor, const QString& accessCode);
    void disconnectFromServer();
    bool isConnected() const;
    // A call that gets no answer within this time fails and closes the connection.
    void setCallTimeout(int milliseconds) { callTimeoutMs_ = milliseconds; }
    // A blocking call first looks for its answer without sleeping, for up to
    // `spin`: an answer that comes within it is taken without waking a
    // sleeping thread. Only for a caller that has a processor to spare; after
    // a spin that found nothing the next WaitsAfterAMissedSpin waits sleep
    // at once (the peer may share this processor).
    void setSpinBeforeWait(std::chrono::microseconds spin) { spin_ = spin; }
    // Calls wait in an event loop of their own (on the object's thread) rather than blocking.
    void setWaitsInEventLoop(bool on) { waitsInEventLoop_ = on; }
    // A call waits for its answer in an event loop now.
    bool isWaiting() const { return !waiting_.empty(); }

    // The new object's proxy as an Object value, or the server's error.
    DispatchResult create(const QString& progId);

    // Used by the proxies of server objects.
    DispatchResult call(qint64 handle, const QString& member, CallKind kind, Arguments& args);
    QStringList memberNames(qint64 handle);
    void proxyDropped(qint64 handle);

signals:
    void disconnected();
    // The last call waiting in an event loop has its answer (or has failed).
    void waitsEnded();

private slots:
    void endWaits();

private:
    struct Notification {
        DispatchPtr target;
        QString member;
        CallKind kind;
        Arguments args;
    };

    // An answer, decoded as soon as it arrives: later frames may release
    // objects that it refers to.
    struct Reply {
        DispatchResult result;
        Arguments args;
    };

    bool admittedBy(const QString& accessCode);
    Reply request(const Message& message);
    Reply waitForReply(qint64 id);
    Reply waitInEventLoop(qint64 id);
    Reply failedWait();
    // Waits for bytes and takes them straight from the descriptor while the
    // socket holds none of its own; false when the socket must look itself
    // (the peer closed, an error, or bytes already buffered).
    bool receiveDirectly(const QDeadlineTimer& deadline);
    // What came within the spin (receiveWithin's answer).
    ssize_t receiveSpinning(int descriptor, char* bytes, std::size_t size, const QDeadlineTimer& deadline);
    static constexpr int WaitsAfterAMissedSpin = 8;
    Reply decodeReply(const Message& reply);
    void readIncoming();
    void route(const Message& message);
    void routeAnswerOfWait(const Message& message);
    void queueNotification(const Message& message);
    void deliverNotifications();
    void send(const Message& message);
    void onDisconnected();
    DispatchResult unavailable(const QString& what) const;

    QLocalSocket* socket_;
    FrameCodec frames_;
    ReferenceMapper objects_;
    VariantCodec codec_;
    int callTimeoutMs_ = DefaultCallTimeoutMs;
    std::chrono::microseconds spin_{0};
    // Waits that sleep at once, after a spin that found nothing.
    int spinsSkipped_ = 0;
    qint64 lastId_ = 0;
    qint64 pendingId_ = 0;
    std::optional<Reply> reply_;
    bool waitsInEventLoop_ = false;
    std::vector<qint64> waiting_;        // the calls waiting in event loops, the innermost last
    std::map<qint64, Reply> answered_;   // their answers, until each call takes its own
    std::deque<Notification> notifications_;
    bool deliveryScheduled_ = false;
};

} // namespace ov::rpc
