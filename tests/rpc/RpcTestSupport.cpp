#include "tests/rpc/RpcTestSupport.h"

#include <QCoreApplication>
#include <QFile>

#include <unistd.h>

namespace ov::test {

PeerServer::PeerServer(qint64 outgoingLimit)
{
    useQtApplication();
    QStringList args{QStringLiteral("server"), socketPath()};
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

QString peerCode()
{
    return QString::fromLatin1(PeerAccessCode);
}

} // namespace ov::test
