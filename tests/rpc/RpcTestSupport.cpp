/*
 * Starts the peer program as a child process and supplies a callback object and sample values for
 * the RPC tests. Both constructors build an argument list and hand it to start, which blocks until
 * the peer reports that it listens. A failed start shows only in started(), so a test has to ask
 * that before it connects. The destructor ends the process.
 */
#include "tests/rpc/RpcTestSupport.h"

#include "common/rpc/Protocol.h"

#include <QCborMap>
#include <QCoreApplication>
#include <QFile>

#include <unistd.h>

#include <cmath>
#include <limits>

namespace ov::test {

PeerServer::PeerServer(qint64 outgoingLimit)
{
    useQtApplication();
    QStringList args{QStringLiteral("server"), socketPath()};
    // Zero or less is not passed on; the peer then reads no third argument and leaves its server's
    // limit alone.
    if (outgoingLimit > 0)
        args << QString::number(outgoingLimit);
    start(args);
}

PeerServer::PeerServer(AsUser user)
{
    useQtApplication();
    // The other user makes its socket in the folder.
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther
                                           | QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Runs in the child between fork and exec. The group has to change first, since after setuid
    // the process no longer has the right to change it. _exit leaves without running the exit
    // handlers copied from the parent.
    process_.setChildProcessModifier([id = user.id] {
        if (::setgid(id) != 0 || ::setuid(id) != 0)
            ::_exit(1);
    });
    start({QStringLiteral("server"), socketPath()});
}

void PeerServer::start(const QStringList& args)
{
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(OV_RPC_PEER), args);
    // The peer prints its line only after listen succeeded, so true means that the socket accepts
    // connections. A peer that exits early or stays silent for ten seconds gives false.
    started_ = process_.waitForStarted() && process_.waitForReadyRead(10000)
        && process_.readLine().trimmed() == "ready";
}

PeerServer::~PeerServer()
{
    // Waits for the end so that the process is gone before the members are destroyed, process_
    // first and then the folder with the socket.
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

QString peerCode()
{
    return QString::fromLatin1(PeerAccessCode);
}

QCborArray everyKindOfValue()
{
    QCborArray values;
    // CBOR stores a negative n as -1 - n, so -24 is stored as 23 and still fits the first byte,
    // while -25 is stored as 24 and needs one more. The other pairs step over the one, two and
    // four byte limits in the same way.
    for (qint64 n : {0LL, 23LL, 24LL, 255LL, 256LL, 65535LL, 65536LL, 4294967295LL, 4294967296LL, -1LL, -24LL, -25LL,
                     -256LL, -257LL, -65537LL, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()})
        values.append(QCborArray{rpc::Kind::Currency, n});
    for (double d : {0.0, -0.0, 1.5, 45000.25, 1e300, std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::denorm_min()})
        values.append(QCborArray{rpc::Kind::Double, d});
    // The lone surrogate has no valid UTF-8 form, and 70000 characters exceed 65535, so that
    // length needs four bytes.
    for (const QString& s : {QString(), QStringLiteral("PC07"), QStringLiteral("Grüße, 東京 \U0001F600"),
                             QString(QChar(0xD800)) + QStringLiteral("lone"), QString(70000, QLatin1Char('x'))})
        values.append(QCborArray{rpc::Kind::String, s});
    values.append(QCborArray{rpc::Kind::Boolean, true});
    values.append(QCborArray{rpc::Kind::Boolean, false});
    values.append(QCborArray{rpc::Kind::Object, QCborValue(nullptr)});
    values.append(QCborArray{rpc::Kind::Object, QCborMap{{QStringLiteral("owner"), QStringLiteral("client")},
                                                          {QStringLiteral("handle"), 300}}});
    values.append(QCborArray{rpc::Kind::Array, QCborArray{QCborArray{0, 12}, QCborArray{0, 3}},
                             QCborArray{QCborArray{rpc::Kind::Empty}}});
    // Values no side sends, which must still be written as the value writes them.
    values.append(QCborValue(QCborValue::Undefined));
    values.append(QCborValue(QByteArray("\x01\x02", 2)));
    values.append(QCborValue(QCborTag(1), 5));
    values.append(QCborValue(QCborSimpleType(99)));
    return values;
}

} // namespace ov::test
