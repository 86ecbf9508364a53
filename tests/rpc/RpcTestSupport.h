#pragma once

#include "common/automation/MemberTable.h"
#include "common/rpc/FrameCodec.h"
#include "tests/support/EventLoop.h"

#include <QCborMap>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace ov::test {

// The object server in its own process (rpc_test_peer), on a socket in a fresh folder.
class PeerServer {
public:
    explicit PeerServer(qint64 outgoingLimit = 0);
    ~PeerServer();

    bool started() const { return started_; }
    QString socketPath() const { return dir_.filePath(QStringLiteral("ov.sock")); }

private:
    QTemporaryDir dir_;
    QProcess process_;
    bool started_ = false;
};

// A client's callback object: records what the server sent, in order.
class Recorder : public Dispatchable<Recorder> {
public:
    static const MemberTable<Recorder>& members();

    QString csName;
    std::vector<Variant> ticks;
};

// A client that speaks raw frames, to send what a well-behaved client never would.
class RawPeer {
public:
    explicit RawPeer(const QString& socketPath);

    bool connected() const { return socket_.state() == QLocalSocket::ConnectedState; }
    void sendBytes(const QByteArray& bytes);
    void sendFrame(const QCborValue& value);
    // The next message from the server; an empty map when none came in time.
    QCborMap readMessage(int timeoutMs = 5000);
    bool waitClosed(int timeoutMs = 5000);

private:
    QLocalSocket socket_;
    rpc::FrameCodec frames_;
};

QByteArray lengthPrefix(quint32 length);

} // namespace ov::test
