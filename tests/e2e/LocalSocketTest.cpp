// What a local user who can open the server's socket can do: nothing without
// the access code of the settings file, and no frame can make the server hold
// gigabytes.
#include "common/rpc/ObjectClient.h"
#include "common/rpc/Protocol.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RawPeer.h"
#include "tests/support/ServerUnderTest.h"

#include <QCborStreamWriter>
#include <QFile>

#include <gtest/gtest.h>

#include <iostream>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

const QString ConnectionProgId = u"OVServer2004.OVConnection"_s;
constexpr const char* RefusalLog = "no valid access code";
// The frame that took the server to 2.8 GB: 15.3 MiB holding 8 million Empty values.
constexpr qint64 HostileValues = 8'000'000;
// Reading one frame may cost a small multiple of the largest frame, no more (the
// frame itself takes one; the sanitizers' quarantine keeps freed buffers for a while).
constexpr qint64 MostGrowthKiB = 16 * rpc::MaxFrameSize / 1024;
#ifdef OV_SANITIZE
constexpr int AnswerTimeoutMs = 120000;
#else
constexpr int AnswerTimeoutMs = 30000;
#endif

QByteArray createFrame(qint64 id)
{
    return rpc::FrameCodec::encode(QCborMap{{u"op"_s, u"create"_s}, {u"id"_s, id}, {u"progId"_s, ConnectionProgId}});
}

// A call of GetMessage on `handle` whose one argument is an array of `count` Empty values.
QByteArray hostileFrame(qint64 handle, qint64 count)
{
    QByteArray cbor;
    QCborStreamWriter w(&cbor);
    w.startMap(6);
    for (const auto& [key, value] : {std::pair{"op", "call"}, {"member", "GetMessage"}}) {
        w.append(QLatin1StringView(key));
        w.append(QLatin1StringView(value));
    }
    for (const auto& [key, value] : {std::pair{"id", qint64(2)}, {"handle", handle}, {"kind", qint64(1)}}) {
        w.append(QLatin1StringView(key));
        w.append(value);
    }
    w.append("args"_L1);
    w.startArray(1);
    w.startArray(3);
    w.append(rpc::Kind::Array);
    w.startArray(1);
    w.startArray(2);
    w.append(0);
    w.append(count - 1);
    w.endArray();
    w.endArray();
    w.startArray(count);
    for (qint64 i = 0; i < count; ++i) {
        w.startArray(1);
        w.append(rpc::Kind::Empty);
        w.endArray();
    }
    w.endArray();
    w.endArray();
    w.endArray();
    w.endMap();
    return test::lengthPrefix(static_cast<quint32>(cbor.size())) + cbor;
}

// A line of /proc/<pid>/status in KiB ("VmRSS", "VmHWM"); -1 when unreadable.
qint64 memoryKiB(qint64 pid, const char* field)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(QByteArray(field) + ':'))
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').front().toLongLong();
    return -1;
}

bool refusedAndClosed(test::RawPeer& peer, int code, int timeoutMs = 5000)
{
    const QCborMap reply = peer.readMessage(timeoutMs);
    return reply.value(u"op"_s).toString() == u"error"_s && reply.value(u"code"_s).toInteger() == code
        && peer.waitClosed(timeoutMs);
}

TEST(LocalSocket, NothingIsCreatedWithoutTheAccessCodeAndEverythingWithIt)
{
    test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
    ASSERT_TRUE(server.start()) << server.output().toStdString();

    test::RawPeer bare(server.socketPath(), QString());
    bare.sendBytes(createFrame(1));
    EXPECT_TRUE(refusedAndClosed(bare, rpc::Errors::AccessDenied));

    for (const QString& wrong : {u"wrong"_s, QString(), server.accessCode() + u"0"_s}) {
        rpc::ObjectClient refused;
        EXPECT_FALSE(refused.connectToServer(server.socketPath(), wrong));
        EXPECT_FALSE(refused.create(ConnectionProgId).ok());
    }

    rpc::ObjectClient admitted;
    ASSERT_TRUE(admitted.connectToServer(server.socketPath(), server.accessCode()));
    const DispatchResult created = admitted.create(ConnectionProgId);
    ASSERT_TRUE(created.ok());
    EXPECT_TRUE(created.value().asObject()->call(u"Workstations"_s, {Variant(server.accessCode())}).value().asObject());
    EXPECT_TRUE(server.terminate());
}

TEST(LocalSocket, ASecondStartPresentsTheCodeOfTheSettingsFile)
{
    test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
    ASSERT_TRUE(server.start()) << server.output().toStdString();
    EXPECT_NE(server.runAgain().exitCode, 0);
    EXPECT_FALSE(test::runEventsUntil([&] { return server.output().contains(QLatin1String(RefusalLog)); }, 1000))
        << server.output().toStdString();

    // The running server keeps the code it started with: a second start that
    // reads another one from the file is refused.
    const QString code = server.accessCode();
    server.setSetting(u"OVConnection"_s, u"AccessCode"_s, u"another"_s);
    EXPECT_NE(server.runAgain().exitCode, 0);
    EXPECT_TRUE(test::runEventsUntil([&] { return server.output().contains(QLatin1String(RefusalLog)); }));
    server.setSetting(u"OVConnection"_s, u"AccessCode"_s, code);
    EXPECT_TRUE(server.terminate());
}

TEST(LocalSocket, AFrameOfEightMillionEmptyValuesIsRefusedWithoutTheMemoryItDeclares)
{
    test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
    ASSERT_TRUE(server.start()) << server.output().toStdString();
    test::RawPeer peer(server.socketPath(), server.accessCode());
    peer.sendBytes(createFrame(1));
    const QCborMap created = peer.readMessage();
    const qint64 handle = created.value(u"value"_s).toArray().at(1).toMap().value(u"handle"_s).toInteger();
    ASSERT_GT(handle, 0) << created.toCborValue().toDiagnosticNotation().toStdString();

    const QByteArray frame = hostileFrame(handle, HostileValues);
    ASSERT_LE(frame.size(), rpc::FrameHeaderSize + rpc::MaxFrameSize);
    const qint64 residentBefore = memoryKiB(server.processId(), "VmRSS");
    const qint64 peakBefore = memoryKiB(server.processId(), "VmHWM");
    peer.sendBytes(frame);
    EXPECT_TRUE(refusedAndClosed(peer, rpc::Errors::Malformed, AnswerTimeoutMs));
    const qint64 residentAfter = memoryKiB(server.processId(), "VmRSS");
    const qint64 peakAfter = memoryKiB(server.processId(), "VmHWM");
    std::cout << "[ figures  ] frame of " << frame.size() << " bytes: server VmRSS " << residentBefore << " KiB before, "
              << residentAfter << " KiB after; peak VmHWM " << peakBefore << " KiB before, " << peakAfter
              << " KiB after" << std::endl;
    ASSERT_GT(peakBefore, 0);
    EXPECT_LT(peakAfter - peakBefore, MostGrowthKiB);

    // The server goes on serving.
    rpc::ObjectClient next;
    ASSERT_TRUE(next.connectToServer(server.socketPath(), server.accessCode()));
    EXPECT_TRUE(next.create(ConnectionProgId).ok());
    EXPECT_TRUE(server.terminate());
}

} // namespace
} // namespace ov
