#include "tests/rpc/RpcTestSupport.h"

#include <QCoreApplication>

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

QString peerCode()
{
    return QString::fromLatin1(PeerAccessCode);
}

} // namespace ov::test
