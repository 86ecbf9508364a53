#include "tests/support/RawPeer.h"

#include "tests/support/EventLoop.h"

#include <QDeadlineTimer>
#include <QtEndian>

namespace ov::test {

RawPeer::RawPeer(const QString& socketPath, const QString& accessCode)
{
    useQtApplication();
    socket_.connectToServer(socketPath);
    socket_.waitForConnected(5000);
    if (accessCode.isEmpty())
        return;
    sendFrame(accessMessage(0, accessCode));
    accessAnswer_ = readMessage();
}

void RawPeer::sendBytes(const QByteArray& bytes)
{
    socket_.write(bytes);
    while (socket_.bytesToWrite() > 0 && socket_.waitForBytesWritten(5000)) {
    }
}

void RawPeer::sendFrame(const QCborValue& value)
{
    sendBytes(rpc::FrameCodec::encode(value));
}

QCborMap RawPeer::readMessage(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QCborValue frame;
    while (frames_.next(frame) != rpc::FrameCodec::Result::Frame) {
        if (deadline.hasExpired() || !socket_.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            return {};
        frames_.append(socket_.readAll());
    }
    return frame.toMap();
}

bool RawPeer::waitClosed(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (socket_.state() != QLocalSocket::UnconnectedState && !deadline.hasExpired()) {
        socket_.waitForReadyRead(10);
        socket_.readAll();
    }
    return socket_.state() == QLocalSocket::UnconnectedState;
}

QByteArray lengthPrefix(quint32 length)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(length, bytes.data());
    return bytes;
}

QCborMap accessMessage(qint64 id, const QString& code)
{
    return QCborMap{{QStringLiteral("op"), QStringLiteral("access")}, {QStringLiteral("id"), id},
                    {QStringLiteral("accessCode"), code}};
}

} // namespace ov::test
