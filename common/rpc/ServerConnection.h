#pragma once

#include "common/rpc/ClassRegistry.h"
#include "common/rpc/ConnectionSocket.h"
#include "common/rpc/FrameCodec.h"
#include "common/rpc/Message.h"
#include "common/rpc/ReferenceMapper.h"
#include "common/rpc/SendTime.h"
#include "common/rpc/VariantCodec.h"

#include <QObject>

#include <functional>

namespace ov::rpc {

// One client of the object server: once the client presented the access code,
// answers its requests one at a time on the server's thread and carries the
// server's one-way calls to its objects. A call answered later (LaterAnswer)
// is answered under its id once settled, on the server's thread, while the
// requests after it are served.
class ServerConnection : public QObject {
    Q_OBJECT
public:
    ServerConnection(int descriptor, const ClassRegistry& classes, std::function<bool(const QString&)> admits,
                     qint64 outgoingLimit, QObject* parent = nullptr);
    ~ServerConnection() override;

    // Sends a one-way call to the client's object; false when it could not be sent.
    bool notify(qint64 handle, const QString& member, CallKind kind, const Arguments& args);
    // A proxy of the client's object was dropped: give its references back.
    void proxyDropped(qint64 handle);

    // Runs before each call and creation a client asks for, on the same thread.
    void setBeforeCalls(BeforeCalls before) { beforeCalls_ = std::move(before); }
    // See ConnectionSocket::setLinger: a client that calls again at once is answered in the same pass.
    void setLinger(std::chrono::microseconds linger) { socket_.setLinger(linger); }

    bool isOpen() const { return !closed_; }
    std::size_t handleCount() const { return objects_.exports().size(); }

signals:
    void closed(ServerConnection* connection);

private:
    void readIncoming(QByteArrayView bytes);
    // `message` is the frame read straight as a message, when it could be.
    void handleFrame(const QCborValue& frame, std::optional<Message> message);
    void handleAccess(const QCborValue& frame, std::optional<Message> message);
    void refuseAccess(qint64 id);
    void refuseOverLimit();
    void handleCreate(const Message& request);
    bool peerIsOwnUser() const;
    void handleCall(const Message& request);
    void answerLater(qint64 id, const std::shared_ptr<LaterAnswer>& later, Arguments args);
    void handleMembers(const Message& request);
    void replyError(qint64 id, int code, const QString& description, const QString& source = {});
    void replyResult(qint64 id, const Variant& value, const Arguments& args);
    bool send(const Message& message);
    void drop(const char* reason);
    void onDisconnected();

    ConnectionSocket socket_;
    const ClassRegistry& classes_;
    std::function<bool(const QString&)> admits_;
    bool admitted_ = false;
    qint64 outgoingLimit_;
    FrameCodec frames_;
    ReferenceMapper objects_;
    VariantCodec codec_;
    bool closed_ = false;
    BeforeCalls beforeCalls_;
};

} // namespace ov::rpc
