#pragma once

#include "common/rpc/FrameCodec.h"

#include <QCborMap>
#include <QLocalSocket>

namespace ov::test {

// A local-socket client that speaks raw frames, to send what a well-behaved
// client never would. It first presents `accessCode` and reads the answer,
// unless the code is empty.
class RawPeer {
public:
    RawPeer(const QString& socketPath, const QString& accessCode);

    bool connected() const { return socket_.state() == QLocalSocket::ConnectedState; }
    // The server's answer to the access code; empty when none was presented.
    const QCborMap& accessAnswer() const { return accessAnswer_; }
    void sendBytes(const QByteArray& bytes);
    void sendFrame(const QCborValue& value);
    // The next message from the server; an empty map when none came in time.
    QCborMap readMessage(int timeoutMs = 5000);
    bool waitClosed(int timeoutMs = 5000);

private:
    QLocalSocket socket_;
    rpc::FrameCodec frames_;
    QCborMap accessAnswer_;
};

QByteArray lengthPrefix(quint32 length);
QCborMap accessMessage(qint64 id, const QString& code);

} // namespace ov::test
