// What a careless or hostile web client may cost the real server: malformed
// requests are answered and closed, idle and slow connections are closed in
// time, and neither many connections nor the process's file limit keep the
// workstations from the server's loop.
#include "tests/support/EventLoop.h"
#include "tests/support/FakeWorkstation.h"
#include "tests/support/HelloProbe.h"
#include "tests/support/IdleConnections.h"
#include "tests/support/RawHttpClient.h"
#include "tests/support/ServerUnderTest.h"
#include "tests/support/WebRootFixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;
using test::RawHttpClient;

// The bound the cafe needs: a station, new or known, or a malformed request
// dealt with within a second (several, under the sanitizers, whose every
// step of the loop is many times slower).
#ifdef OV_SANITIZE
constexpr int AnswerMs = 5000;
#else
constexpr int AnswerMs = 1000;
#endif
// How long the workstation says hello with nothing else going on.
constexpr int AnchorMs = 2000;
// A service manager's common default, which the server cannot raise here.
constexpr quint64 FileLimit = 1024;
constexpr int IdleCount = 1500;
constexpr int IdleAddresses = 50;
// Long enough to see that a connection is kept; short against every limit set below.
constexpr int KeptMs = 300;
// Generous room for the server's own timers beyond the limit they keep.
constexpr int TimerSlackMs = 3000;

// A held callback's time-out, beyond the closes a test watches meanwhile.
#ifdef OV_SANITIZE
constexpr int CallbackSeconds = 30;
#else
constexpr int CallbackSeconds = 8;
#endif

// Descriptors of the server's own beyond a count taken before: a file or two opened meanwhile.
constexpr int FileSlack = 8;

int openFiles(qint64 pid)
{
    return static_cast<int>(QDir(u"/proc/%1/fd"_s.arg(pid)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

class WebHostLimitsOverTheWire : public ::testing::Test {
protected:
    WebHostLimitsOverTheWire() : server(QStringLiteral(OV_SERVER_PROGRAM)) {}

    void start()
    {
        test::WebRootFixture::copyTree(QStringLiteral(OV_WEB_FIXTURES), server.file(u"html"_s));
        ASSERT_TRUE(server.start()) << server.output().toStdString();
        ASSERT_NE(server.httpPort(), 0);
    }

    void setLimit(const QString& key, int value) { server.setSetting(u"WebHost"_s, key, QString::number(value)); }

    test::ServerUnderTest server;
};

// The connection's answer and its close, as the client sees them.
struct Outcome {
    int status = 0;
    bool closed = false;
};

Outcome sendAndWatch(RawHttpClient& client, const QByteArray& bytes, int waitMs)
{
    client.sendRaw(bytes);
    std::optional<test::HttpReply> reply;
    test::runEventsUntil(
        [&] {
            if (!reply)
                reply = client.reply(0);
            return reply && !client.isConnected();
        },
        waitMs);
    return Outcome{reply ? reply->status : 0, !client.isConnected()};
}

QByteArray manyHeaderLines(int count)
{
    QByteArray lines;
    for (int i = 0; i < count; ++i)
        lines += "X-Line-" + QByteArray::number(i) + ": v\r\n";
    return lines;
}

TEST_F(WebHostLimitsOverTheWire, MalformedRequestsAreAnsweredAndClosedAtOnce)
{
    start();
    const QByteArray host = "Host: 127.0.0.1\r\n";
    struct Case {
        const char* name;
        QByteArray bytes;
        int status;
        bool closes;
    };
    const Case cases[] = {
        {"NUL bytes", QByteArray(4096, '\0'), 400, true},
        {"chunk size zz", "POST /ovm/t.html HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\nzz\r\n", 400, true},
        {"declared length over the body limit",
         "POST /ovm/t.html HTTP/1.1\r\n" + host + "Content-Length: 100000000000\r\n\r\n0123456789", 413, true},
        {"two lengths", "POST /ovm/t.html HTTP/1.1\r\n" + host + "Content-Length: 5\r\nContent-Length: 6\r\n\r\n123456",
         400, true},
        {"chunked and a length",
         "POST /ovm/t.html HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n",
         400, true},
        {"a header block of 1 MiB",
         "GET /ovm/t.html HTTP/1.1\r\n" + host + "X-Big: " + QByteArray(1024 * 1024, 'a') + "\r\nConnection: close\r\n\r\n",
         431, true},
        {"ten thousand header lines",
         "GET /ovm/t.html HTTP/1.1\r\n" + host + manyHeaderLines(10000) + "Connection: close\r\n\r\n", 431, true},
        {"HTTP/1.0 without keep-alive", "GET /ovm/t.html HTTP/1.0\r\n\r\n", 200, true},
        {"HTTP/1.0 with keep-alive", "GET /ovm/t.html HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", 200, false},
        {"HTTP/1.1", "GET /ovm/t.html HTTP/1.1\r\n" + host + "\r\n", 200, false},
    };
    for (const Case& c : cases) {
        RawHttpClient client(server.httpPort());
        ASSERT_TRUE(client.connectToServer()) << c.name;
        const Outcome outcome = sendAndWatch(client, c.bytes, c.closes ? AnswerMs : KeptMs);
        EXPECT_EQ(outcome.status, c.status) << c.name;
        EXPECT_EQ(outcome.closed, c.closes) << c.name;
    }
    // The host still answers.
    EXPECT_EQ(RawHttpClient::exchange(server.httpPort(), "GET", "/ovm/t.html")->status, 200);
}

TEST_F(WebHostLimitsOverTheWire, IdleConnectionsLeaveTheWorkstationsAndTheWebHostServed)
{
    server.setOpenFileLimit(FileLimit, FileLimit);
    setLimit(u"HeaderTimeoutSeconds"_s, 2);
    start();
    test::HelloProbe probe(server.tcpPort(), u"PC01"_s);
    ASSERT_TRUE(probe.start());
    // What this shared machine itself adds to a hello, measured first. A
    // loaded machine alone stretches a hello past the station's own pace, so
    // the test holds the server to the bound of a new station, on top of it;
    // the 100 ms pace is the benchmark's figure (bench_webhost_attack).
    test::runEventsUntil([] { return false; }, AnchorMs);
    const double bound = AnswerMs + probe.longestWaitMs();
    probe.resetLongest();

    const int before = openFiles(server.processId());
    test::IdleConnections idle(server.httpPort(), IdleCount, IdleAddresses);
    // Every connection is through the system's queue: taken or refused, and the
    // server's descriptors stay below its limit meanwhile.
    int peak = before;
    test::runEventsUntil([&] {
        peak = std::max(peak, openFiles(server.processId()));
        return idle.waiting() == 0;
    }, 10 * AnswerMs);
    EXPECT_EQ(idle.waiting(), 0);
    EXPECT_LT(peak, int(FileLimit));

    test::FakeWorkstation newcomer(server.tcpPort());
    ASSERT_TRUE(newcomer.connectToServer());
    newcomer.hello(u"PC02"_s);
    EXPECT_TRUE(newcomer.waitForCode(test::HelloProbe::AnswerCode, 1, AnswerMs));
    const auto page = RawHttpClient::exchange(server.httpPort(), "GET", "/ovm/t.html", {}, {}, QHostAddress(u"127.0.1.1"_s));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_LE(probe.longestWaitMs(), bound);

    // The connections the server took are closed once their time for a request is up: it holds no
    // more descriptors than before (those the system never handed it, the client cannot tell apart).
    EXPECT_TRUE(test::runEventsUntil([&] { return openFiles(server.processId()) <= before + FileSlack; },
                                     2000 + TimerSlackMs))
        << openFiles(server.processId()) << " open, " << before << " before";
    EXPECT_LE(probe.longestWaitMs(), bound);
    EXPECT_TRUE(server.running());
}

TEST_F(WebHostLimitsOverTheWire, OneAddressHoldsAtMostItsShareOfConnections)
{
    constexpr int PerAddress = 8;
    setLimit(u"MaxConnectionsPerAddress"_s, PerAddress);
    start();
    test::IdleConnections idle(server.httpPort(), 40, 1);
    test::runEventsUntil([&] { return idle.waiting() == 0 && idle.open() <= PerAddress; }, AnswerMs);
    EXPECT_EQ(idle.open(), PerAddress);
    // Another address is served meanwhile.
    const auto page = RawHttpClient::exchange(server.httpPort(), "GET", "/ovm/t.html", {}, {}, QHostAddress(u"127.0.1.1"_s));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
}

TEST_F(WebHostLimitsOverTheWire, SlowAndIdleConnectionsCloseButHeldCallbacksStay)
{
    setLimit(u"HeaderTimeoutSeconds"_s, 1);
    setLimit(u"StallTimeoutSeconds"_s, 1);
    setLimit(u"KeepAliveSeconds"_s, 1);
    setLimit(u"CallbackTimeoutSeconds"_s, CallbackSeconds);
    start();
    test::FakeWorkstation pc01(server.tcpPort());
    ASSERT_TRUE(pc01.connectToServer());
    pc01.hello(u"PC01"_s);
    ASSERT_TRUE(pc01.waitForCode(test::HelloProbe::AnswerCode));

    RawHttpClient callback(server.httpPort());
    ASSERT_TRUE(callback.connectToServer());
    callback.send("GET", "/cb/?wsname=PC01");

    struct Case {
        const char* name;
        QByteArray bytes;
        int status; // 0: closed without an answer
    };
    const Case cases[] = {
        {"nothing sent", {}, 0},
        {"headers that never end", "GET /ovm/t.html HTTP/1.1\r\nHost: 127.0.0.1\r\n", 408},
        {"a body that stops", "POST /ovm/t.html HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n\r\n0123456789", 408},
    };
    for (const Case& c : cases) {
        RawHttpClient client(server.httpPort());
        ASSERT_TRUE(client.connectToServer()) << c.name;
        const Outcome outcome = sendAndWatch(client, c.bytes, 1000 + TimerSlackMs);
        EXPECT_TRUE(outcome.closed) << c.name;
        EXPECT_EQ(outcome.status, c.status) << c.name;
    }

    // A kept-alive connection that asks nothing more is closed after its idle time.
    RawHttpClient kept(server.httpPort());
    ASSERT_TRUE(kept.connectToServer());
    kept.send("GET", "/ovm/t.html");
    ASSERT_EQ(kept.reply()->status, 200);
    EXPECT_TRUE(test::runEventsUntil([&] { return !kept.isConnected(); }, 1000 + TimerSlackMs));

    // The callback outlived every one of those limits and ends by its own time-out.
    EXPECT_TRUE(callback.isConnected());
    EXPECT_FALSE(callback.hasPendingBytes());
    const auto held = callback.reply(CallbackSeconds * 1000);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->status, 204);
}

TEST_F(WebHostLimitsOverTheWire, TheSoftFileLimitIsRaisedToTheHardOneAtStart)
{
    server.setOpenFileLimit(FileLimit, 4 * FileLimit);
    start();
    QFile limits(u"/proc/%1/limits"_s.arg(server.processId()));
    ASSERT_TRUE(limits.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(limits.readAll());
    const QRegularExpressionMatch line = QRegularExpression(u"Max open files\\s+(\\d+)\\s+(\\d+)"_s).match(text);
    ASSERT_TRUE(line.hasMatch()) << text.toStdString();
    EXPECT_EQ(line.captured(1).toULongLong(), 4 * FileLimit);
}

} // namespace
} // namespace ov
