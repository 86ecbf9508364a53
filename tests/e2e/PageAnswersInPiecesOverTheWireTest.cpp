// A page's answer goes from its worker to its client as the client takes it:
// a large answer crosses byte for byte, clients that read slowly hold the
// server to its budget for answers, and an answer whose page is ended after
// its first byte reaches its client cut, never whole-looking.
#include "tests/e2e/MarkingPages.h"

#include <QTcpSocket>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

using test::BillingServer;
using test::RawHttpClient;
using test::writeMarkingPage;

constexpr int WaitMs = 60000;
constexpr qint64 PieceBytes = 64 * 1024;

// `lines` numbered lines of 64 bytes each: a piece out of place or lost shows.
QByteArray numberedLines(int lines)
{
    QByteArray text;
    text.reserve(qsizetype(lines) * 64);
    for (int i = 0; i < lines; ++i) {
        QByteArray line = "line " + QByteArray::number(i).rightJustified(9, '0') + ' ';
        text += line.leftJustified(63, char('a' + i % 26)) + '\n';
    }
    return text;
}

// The page that writes numberedLines(n), one line a write.
const QByteArray LinesPage = R"js(var n = Number(Request.QueryString('n'));
    for (var i = 0; i < n; ++i) {
        var line = 'line ' + ('000000000' + i).slice(-9) + ' ';
        var fill = String.fromCharCode(97 + i % 26);
        while (line.length < 63) line += fill;
        Response.Write(line + '\n');
    })js";

// 12 MiB in twelve writes of a 1 MiB block: a page that answers at once.
const QByteArray BlocksPage = R"js(var block = '0123456789abcdef';
    while (block.length < 1048576) block += block;
    for (var i = 0; i < 12; ++i) Response.Write(block);)js";

QByteArray blocks()
{
    QByteArray block = "0123456789abcdef";
    while (block.size() < 1048576)
        block += block;
    return block.repeated(12);
}

QByteArray linesTarget(int lines)
{
    return "/asp/lines.asp?n=" + QByteArray::number(lines);
}

double hook(const BillingServer& s, const QString& name)
{
    const DispatchResult value = s.hooks->call(name);
    return value.ok() ? value.value().asDouble() : -1;
}

// A client that asks and then reads only when told to, its socket's buffer small.
struct SlowReader {
    QTcpSocket socket;
    QByteArray received;

    bool ask(quint16 port, const QByteArray& target)
    {
        socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 16 * 1024);
        socket.setReadBufferSize(16 * 1024);
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!socket.waitForConnected(WaitMs))
            return false;
        socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        return socket.waitForBytesWritten(WaitMs);
    }

    // Reads until the server closes, within the wait.
    void readToTheEnd()
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < WaitMs) {
            received += socket.readAll();
            if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0)
                break;
            socket.waitForReadyRead(1000);
        }
        received += socket.readAll();
    }

    QByteArray head() const { return received.left(received.indexOf("\r\n\r\n") + 4); }
    QByteArray body() const { return received.mid(head().size()); }
    qint64 contentLength() const
    {
        for (const QByteArray& line : head().split('\n'))
            if (line.toLower().startsWith("content-length:"))
                return line.mid(15).trimmed().toLongLong();
        return -1;
    }
};

// 6.4 MB in 100,000 writes, twice on one kept-alive connection and once as
// HEAD: each byte in its place, and the connection goes on after each.
TEST(PageAnswersInPiecesOverTheWire, ALargeAnswerCrossesByteForByte)
{
    BillingServer s;
    writeMarkingPage(s, u"lines.asp"_s, LinesPage);
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks));

    constexpr int Lines = 100000;
    const QByteArray expected = numberedLines(Lines);
    RawHttpClient client(s.server.httpPort());
    ASSERT_TRUE(client.connectToServer());
    for (int round = 0; round < 2; ++round) {
        client.send("GET", linesTarget(Lines));
        const auto answer = client.reply(WaitMs);
        ASSERT_TRUE(answer) << "round " << round;
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->header("Content-Length"), QByteArray::number(expected.size()));
        EXPECT_TRUE(answer->body == expected) << "round " << round << ": " << answer->body.size() << " bytes";
    }
    client.send("HEAD", linesTarget(Lines));
    const auto head = client.reply(WaitMs);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->header("Content-Length"), QByteArray::number(expected.size()));
    EXPECT_TRUE(head->body.isEmpty());
    client.send("GET", linesTarget(3));
    const auto small = client.reply(WaitMs);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->body, numberedLines(3));
    EXPECT_TRUE(s.server.terminate());
}

// Four clients that do not read while their 6.4 MB answers wait: the server
// holds no more for them than its budget for answers and a piece each
// beyond it, and once they read, each answer is whole.
TEST(PageAnswersInPiecesOverTheWire, SlowReadersHoldTheServerToItsBudgetForAnswers)
{
    BillingServer s;
    writeMarkingPage(s, u"lines.asp"_s, LinesPage);
    constexpr qint64 Budget = 1024 * 1024;
    constexpr int Workers = 4;
    s.server.setSetting(u"WebHost"_s, u"MaxAnswerBytesHeld"_s, QString::number(Budget));
    s.server.setSetting(u"WebHost"_s, u"PageWorkers"_s, QString::number(Workers));
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks));

    constexpr int Lines = 100000;
    std::vector<std::unique_ptr<SlowReader>> readers;
    for (int i = 0; i < Workers; ++i) {
        readers.push_back(std::make_unique<SlowReader>());
        ASSERT_TRUE(readers.back()->ask(quint16(s.server.httpPort()), linesTarget(Lines)));
    }
    // The answers wait for their readers: the server holds what its budget lets it.
    EXPECT_TRUE(test::runEventsUntil([&] { return hook(s, u"AnswerBytesHeld"_s) >= Budget / 2; }, WaitMs));
    const double most = hook(s, u"MostAnswerBytesHeld"_s);
    EXPECT_GT(most, 0);
    EXPECT_LE(most, double(Budget + Workers * 2 * PieceBytes));

    const QByteArray expected = numberedLines(Lines);
    for (const auto& reader : readers) {
        reader->readToTheEnd();
        EXPECT_EQ(reader->contentLength(), expected.size());
        EXPECT_TRUE(reader->body() == expected) << reader->body().size() << " bytes";
    }
    EXPECT_LE(hook(s, u"MostAnswerBytesHeld"_s), double(Budget + Workers * 2 * PieceBytes));
    EXPECT_TRUE(test::runEventsUntil([&] { return hook(s, u"AnswerBytesHeld"_s) == 0; }, WaitMs));
    EXPECT_TRUE(s.server.terminate());
}

// A client that does not read holds its page's worker until the page's time
// limit ends it: the answer began, so the connection is closed and the
// client has fewer bytes than the head promised. The next page runs.
TEST(PageAnswersInPiecesOverTheWire, APageEndedAfterItsAnswerBeganReachesItsClientCut)
{
    BillingServer s;
    writeMarkingPage(s, u"blocks.asp"_s, BlocksPage);
    writeMarkingPage(s, u"lines.asp"_s, LinesPage);
    s.server.setSetting(u"WebHost"_s, u"MaxAnswerBytesHeld"_s, QString::number(1024 * 1024));
    s.server.setSetting(u"WebHost"_s, u"PageWorkers"_s, u"1"_s);
    s.server.setSetting(u"WebHost"_s, u"ScriptTimeoutSeconds"_s, u"3"_s);
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks));

    SlowReader reader;
    ASSERT_TRUE(reader.ask(quint16(s.server.httpPort()), "/asp/blocks.asp"));
    EXPECT_TRUE(test::runEventsUntil(
        [&] {
            return s.one(u"SELECT COUNT(*) FROM EventLog WHERE elEvent LIKE "
                         "'%/asp/blocks.asp was ended: it ran longer than its time-out%'"_s) != u"0"_s;
        },
        WaitMs));
    reader.readToTheEnd();
    EXPECT_NE(reader.socket.state(), QAbstractSocket::ConnectedState);
    ASSERT_TRUE(reader.head().startsWith("HTTP/1.1 200")) << reader.head().left(300).constData();
    const QByteArray whole = blocks();
    EXPECT_EQ(reader.contentLength(), whole.size());
    EXPECT_LT(reader.body().size(), whole.size());
    EXPECT_TRUE(whole.startsWith(reader.body()));

    const auto next = RawHttpClient::exchange(s.server.httpPort(), "GET", linesTarget(2));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->status, 200);
    EXPECT_EQ(next->body, numberedLines(2));
    EXPECT_TRUE(s.server.terminate());
}

} // namespace
} // namespace ov
