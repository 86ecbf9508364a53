#pragma once

#include "common/rpc/FrameCodec.h"
#include "common/rpc/Message.h"
#include "common/rpc/ReferenceMapper.h"
#include "common/rpc/VariantCodec.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QObject>

#include <deque>
#include <optional>

namespace ov::rpc {

// A connection to an object server, for the console, a broker or a test.
// Calls are synchronous: the caller's thread reads the socket until the answer
// arrives, without running an event loop, so nothing re-enters the caller.
// Notifications that arrive meanwhile wait and run from the event loop after
// the call returned, in the order received.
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

    // The new object's proxy as an Object value, or the server's error.
    DispatchResult create(const QString& progId);

    // Used by the proxies of server objects.
    DispatchResult call(qint64 handle, const QString& member, CallKind kind, Arguments& args);
    QStringList memberNames(qint64 handle);
    void proxyDropped(qint64 handle);

signals:
    void disconnected();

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

    Reply request(const Message& message);
    Reply waitForReply(qint64 id);
    // Waits for bytes and takes them straight from the descriptor while the
    // socket holds none of its own; false when the socket must look itself
    // (the peer closed, an error, or bytes already buffered).
    bool receiveDirectly(const QDeadlineTimer& deadline);
    Reply decodeReply(const Message& reply);
    void readIncoming();
    void route(const Message& message);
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
    qint64 lastId_ = 0;
    qint64 pendingId_ = 0;
    std::optional<Reply> reply_;
    std::deque<Notification> notifications_;
    bool deliveryScheduled_ = false;
};

} // namespace ov::rpc
