#include "tests/rpc/RpcTestSupport.h"

#include "common/rpc/FrameCodec.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QtEndian>

namespace ov::test {

PeerServer::PeerServer(qint64 outgoingLimit)
{
    useQtApplication();
    QStringList args{QStringLiteral("server"), socketPath()};
    if (outgoingLimit > 0)
        args << QString::number(outgoingLimit);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(OV_RPC_PEER), args);
    started_ = process_.waitForStarted() && process_.waitForReadyRead(10000)
        && process_.readLine().trimmed() == "ready";
}

PeerServer::~PeerServer()
{
    process_.kill();
    process_.waitForFinished();
}

const MemberTable<Recorder>& Recorder::members()
{
    static const MemberTable<Recorder> table = MemberTable<Recorder>(QStringLiteral("Recorder"))
        .get(QStringLiteral("csName"), [](Recorder& r, Arguments&) { return DispatchResult(Variant(r.csName)); })
        .let(QStringLiteral("csName"), [](Recorder& r, Arguments& a) {
            r.csName = argumentAt(a, 0).asString();
            return DispatchResult();
        })
        .method(QStringLiteral("Tick"), [](Recorder& r, Arguments& a) {
            r.ticks.push_back(argumentAt(a, 0));
            return DispatchResult();
        });
    return table;
}

RawPeer::RawPeer(const QString& socketPath)
{
    socket_.connectToServer(socketPath);
    socket_.waitForConnected(5000);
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

} // namespace ov::test
