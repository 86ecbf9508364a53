#pragma once

#include "common/rpc/ClassRegistry.h"
#include "common/rpc/LocalListener.h"
#include "common/rpc/SendTime.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

namespace ov::rpc {

class ServerConnection;

// Publishes registered classes on a Unix domain socket (mode 0660) to local
// clients that present the access code. Everything runs on the thread that owns
// the server, one call at a time; a call answered later (LaterAnswer) is
// answered once settled, the calls after it served meanwhile.
class ObjectServer : public QObject {
    Q_OBJECT
public:
    // Whether a code that a client presents is the right one.
    using AccessCheck = std::function<bool(const QString& code)>;

    // Unread bytes allowed per client before the server closes that client:
    // room for two frames of the largest size.
    static constexpr qint64 DefaultOutgoingLimit = 32 * 1024 * 1024;

    explicit ObjectServer(QString socketPath, QObject* parent = nullptr);
    ~ObjectServer() override;

    void registerClass(const QString& progId, ClassRegistry::Factory factory,
                       ClassRegistry::Creators creators = ClassRegistry::Creators::AnyClient);
    // Until a check is set, every client is refused.
    void setAccessCheck(AccessCheck check) { accessCheck_ = std::move(check); }
    void setOutgoingLimit(qint64 bytes) { outgoingLimit_ = bytes; }
    // Runs before each call and creation any client asks for, with how long
    // ago its client sent it when the client says.
    void setBeforeCalls(BeforeCalls before);

    // Creates the socket file; a stale file that nobody answers on is replaced.
    bool listen();
    QString errorString() const { return error_; }
    const QString& socketPath() const { return socketPath_; }

    std::size_t connectionCount() const { return connections_.size(); }
    // Objects handed to clients and still held for them, over all connections.
    std::size_t handleCount() const;

private:
    bool listenOnce();
    bool someoneAnswers() const;
    void accept(int descriptor);
    void forget(ServerConnection* connection);

    QString socketPath_;
    LocalListener server_;
    ClassRegistry classes_;
    AccessCheck accessCheck_;
    qint64 outgoingLimit_ = DefaultOutgoingLimit;
    BeforeCalls beforeCalls_;
    std::vector<ServerConnection*> connections_;
    QString error_;
};

} // namespace ov::rpc
