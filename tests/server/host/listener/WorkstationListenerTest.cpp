#include "server/host/listener/WorkstationListener.h"
#include "server/sessions/sockcomm.h"
#include "tests/support/EventLoop.h"
#include "common/automation/ManualClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace ov {
namespace {

// More than the system's socket buffers take from a peer that does not read
// (about 4 MiB on loopback), so that the rest waits in the server's own output.
constexpr qsizetype MoreThanTheKernelHolds = 16 * WorkstationListener::OutputLimitBytes;

// The connection core as the listener sees it: numbers connections 1, 2, 3...
// and records every event.
class RecordingSink : public ListenerSink {
public:
    int accept(std::unique_ptr<WorkstationLink> link) override
    {
        if (refuseNext) {
            refuseNext = false;
            return 0; // the link is dropped here, which must close the socket
        }
        links[++lastIndex] = std::move(link);
        return lastIndex;
    }
    void received(int index, const QByteArray& bytes) override { reads[index] += bytes; ++readCount[index]; }
    void closed(int index) override
    {
        closedIndices.push_back(index);
        links.erase(index);
    }
    bool registered(int index) const override { return registeredIndices.count(index) != 0; }
    void close(int index) override
    {
        const auto found = links.find(index);
        if (found == links.end())
            return;
        found->second->close();
        links.erase(found);
    }

    bool refuseNext = false;
    int lastIndex = 0;
    std::map<int, std::unique_ptr<WorkstationLink>> links;
    std::map<int, QByteArray> reads;
    std::map<int, int> readCount;
    std::vector<int> closedIndices;
    std::set<int> registeredIndices;
};

class WorkstationListenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::useQtApplication();
        ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    }

    std::unique_ptr<QTcpSocket> connectClient(int expectedLinks)
    {
        auto client = std::make_unique<QTcpSocket>();
        client->connectToHost(QHostAddress::LocalHost, listener.port());
        EXPECT_TRUE(client->waitForConnected(5000));
        EXPECT_TRUE(test::runEventsUntil([&] { return sink.lastIndex >= expectedLinks; }));
        return client;
    }

    static bool closedByServer(QTcpSocket& client)
    {
        return test::runEventsUntil([&] { return client.state() == QAbstractSocket::UnconnectedState; });
    }

    ManualClock clock;
    RecordingSink sink;
    WorkstationListener listener{clock, sink};
};

TEST_F(WorkstationListenerTest, EachConnectionIsHandedOnAndItsReadsArriveUnderItsNumber)
{
    auto first = connectClient(1);
    auto second = connectClient(2);
    second->write("second");
    first->write("first");
    ASSERT_TRUE(test::runEventsUntil([&] { return sink.reads[1] == "first" && sink.reads[2] == "second"; }));
    EXPECT_EQ(listener.openCount(), 2);
}

// A read holding two messages is handed on as two; the last of a read waits
// for more of itself, and goes on when nothing more comes or before the close.
TEST_F(WorkstationListenerTest, MessagesOfOneReadAreHandedOnOneByOneTheLastAlsoBeforeTheClose)
{
    const QByteArray ping = sockcomm::scramble("25|", 23);
    const QByteArray hello = sockcomm::scramble("5|PC01|", 61);
    auto client = connectClient(1);
    client->write(ping + hello);
    ASSERT_TRUE(test::runEventsUntil([&] { return sink.readCount[1] == 2; }));
    EXPECT_EQ(sink.reads[1], ping + hello);

    auto closing = connectClient(2);
    closing->write(ping);
    closing->disconnectFromHost();
    ASSERT_TRUE(test::runEventsUntil([&] { return !sink.closedIndices.empty(); }));
    EXPECT_EQ(sink.closedIndices, std::vector<int>{2});
    EXPECT_EQ(sink.reads[2], ping);
    EXPECT_EQ(sink.readCount[2], 1);
}

// A whole message goes on at once, however long the wait for the rest of one
// that may go on; the next read starts afresh.
TEST_F(WorkstationListenerTest, AWholeMessageIsHandedOnWithoutWaitingForMore)
{
    constexpr int LongerThanAnyTestMs = 3'600'000;
    listener.setMessageEndWaitMs(LongerThanAnyTestMs);
    // Key 51 divides 255: the key 5 and the first high digit of the next could go on with the first.
    const QByteArray request = sockcomm::scramble("18|", 51);
    const QByteArray logoff = sockcomm::scramble("2|", 5);
    auto client = connectClient(1);
    client->write(request);
    ASSERT_TRUE(test::runEventsUntil([&] { return sink.readCount[1] == 1; }));
    EXPECT_EQ(sink.reads[1], request);
    client->write(logoff);
    ASSERT_TRUE(test::runEventsUntil([&] { return sink.readCount[1] == 2; }));
    EXPECT_EQ(sink.reads[1], request + logoff);
}

// What a client sent counts as unread until it is handed on: while the loop
// is held and the bytes wait in the system, and while a message waits for
// the rest of itself.
TEST_F(WorkstationListenerTest, WhatAClientSentIsUnreadUntilItIsHandedOn)
{
    constexpr int LongerThanAnyTestMs = 3'600'000;
    listener.setMessageEndWaitMs(LongerThanAnyTestMs);
    auto client = connectClient(1);
    EXPECT_FALSE(listener.hasUnread(1));
    EXPECT_FALSE(listener.hasUnread(2)); // no such connection

    // No event runs here, as in a held loop: the bytes reach the system only.
    // (Key 51: the request is whole as sent, see AWholeMessageIsHandedOnWithoutWaitingForMore.)
    client->write(sockcomm::scramble("18|", 51));
    ASSERT_TRUE(client->waitForBytesWritten(5000));
    QElapsedTimer held;
    held.start();
    while (!listener.hasUnread(1) && held.elapsed() < 5000)
        QThread::msleep(1);
    EXPECT_TRUE(listener.hasUnread(1));
    EXPECT_EQ(sink.readCount[1], 0);
    ASSERT_TRUE(test::runEventsUntil([&] { return sink.readCount[1] == 1; }));
    EXPECT_FALSE(listener.hasUnread(1));

    // "14|pw" may go on: it waits for the rest of itself.
    client->write(sockcomm::scramble("14|pw|x|", 29).left(1 + 2 * 5));
    ASSERT_TRUE(client->waitForBytesWritten(5000));
    test::runEventsUntil([] { return false; }, 200);
    EXPECT_EQ(sink.readCount[1], 1);
    EXPECT_TRUE(listener.hasUnread(1));
}

// A message whole for the server goes on before its last fields; when they
// come, joined to the next message, they are dropped and the next goes on.
TEST_F(WorkstationListenerTest, TheRestOfAMessageHandedOnDoesNotTakeTheNextAlong)
{
    constexpr int LongerThanAnyTestMs = 3'600'000;
    listener.setMessageEndWaitMs(LongerThanAnyTestMs);
    const QByteArray change = sockcomm::scramble("14|pw|x|", 29);
    const qsizetype whole = sockcomm::scramble("14|pw|", 29).size();
    const QByteArray request = sockcomm::scramble("18|", 23);
    auto client = connectClient(1);
    client->write(change.left(whole));
    ASSERT_TRUE(test::runEventsUntil([&] { return sink.readCount[1] == 1; }));
    client->write(change.mid(whole) + request);
    ASSERT_TRUE(test::runEventsUntil([&] { return sink.readCount[1] == 2; }));
    EXPECT_EQ(sink.reads[1].toHex(), (change.left(whole) + request).toHex());
}

// A hello cut inside its name, "5|PC01" of PC012's, waits for the rest
// however long the stall, up to the hello time limit; it never goes on by
// itself, neither when its wait ends nor before the close.
class CutHelloTest : public WorkstationListenerTest {
protected:
    const QByteArray hello = sockcomm::scramble("5|PC012|pc012-pc|127.0.0.1|Linux|", 23);
    const QByteArray piece = hello.left(1 + 2 * 6); // "5|PC01"
    const QByteArray rest = hello.mid(piece.size());
    const QByteArray ping = sockcomm::scramble("25|", 23);
    // Longer than any wait for the rest of another message.
    static constexpr int StallMs = 300;
    static constexpr int MessageWaitMs = 20;

    void SetUp() override
    {
        listener.setMessageEndWaitMs(MessageWaitMs);
        WorkstationListenerTest::SetUp();
    }

    static void stall() { test::runEventsUntil([] { return false; }, StallMs); }
};

TEST_F(CutHelloTest, TheRestAfterAStallMakesTheHelloAsSent)
{
    auto client = connectClient(1);
    client->write(piece);
    stall();
    EXPECT_EQ(sink.readCount[1], 0);
    client->write(rest);
    ASSERT_TRUE(test::runEventsUntil([&] { return sink.readCount[1] == 1; }));
    EXPECT_EQ(sink.reads[1].toHex(), hello.toHex());
}

TEST_F(CutHelloTest, ItIsDroppedWhenTheConnectionCloses)
{
    auto client = connectClient(1);
    client->write(piece);
    stall();
    client->disconnectFromHost();
    ASSERT_TRUE(test::runEventsUntil([&] { return !sink.closedIndices.empty(); }));
    EXPECT_EQ(sink.readCount[1], 0);
}

// A registered station's second hello: past the limit it is given up, and
// its rest, when it comes, is dropped; the next message is read.
TEST_F(CutHelloTest, ItIsDroppedAtTheHelloTimeLimit)
{
    auto client = connectClient(1);
    sink.registeredIndices.insert(1);
    client->write(piece);
    stall();
    clock.advanceMs(WorkstationListener::RegistrationLimitMs - 1000);
    listener.closeUnregistered();
    clock.advanceMs(1000);
    listener.closeUnregistered();
    EXPECT_EQ(sink.readCount[1], 0);
    client->write(rest + ping);
    ASSERT_TRUE(test::runEventsUntil([&] { return sink.readCount[1] == 1; }));
    EXPECT_EQ(sink.reads[1].toHex(), ping.toHex());
    EXPECT_EQ(client->state(), QAbstractSocket::ConnectedState);
}

TEST_F(WorkstationListenerTest, ASendGoesOutOnItsConnection)
{
    auto client = connectClient(1);
    ASSERT_TRUE(sink.links[1]->send("hello"));
    ASSERT_TRUE(test::runEventsUntil([&] { return client->bytesAvailable() >= 5; }));
    EXPECT_EQ(client->readAll(), "hello");
}

TEST_F(WorkstationListenerTest, AClientThatClosesIsReportedOnce)
{
    auto client = connectClient(1);
    client->disconnectFromHost();
    ASSERT_TRUE(test::runEventsUntil([&] { return !sink.closedIndices.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(sink.closedIndices, std::vector<int>{1});
    EXPECT_EQ(listener.openCount(), 0);
    EXPECT_EQ(sink.links.count(1), 0u); // the sink dropped it on the close
}

TEST_F(WorkstationListenerTest, ClosingTheLinkClosesTheSocketWithoutReportingBack)
{
    auto client = connectClient(1);
    sink.links[1]->send("last words");
    sink.close(1);
    ASSERT_TRUE(closedByServer(*client));
    EXPECT_EQ(client->readAll(), "last words"); // what was sent before the close still arrives
    EXPECT_TRUE(sink.closedIndices.empty());
    EXPECT_FALSE(WorkstationListenerTest::listener.openCount());
}

// A client that reads takes any message, even one larger than the bound, and
// is never given up; one that does not read is given up as dead (reported
// closed, so its workstation is disconnected) once its unsent output would
// pass the bound, and nothing more is handed to it.
TEST_F(WorkstationListenerTest, AClientThatDoesNotReadIsGivenUpPastTheOutputBound)
{
    const QByteArray large(MoreThanTheKernelHolds, 'x');
    auto reading = connectClient(1);
    auto stuck = connectClient(2);
    stuck->setReadBufferSize(1);
    for (const int index : {1, 2})
        ASSERT_TRUE(sink.links[index]->send(large)) << "a message onto drained output is always taken";
    ASSERT_TRUE(test::runEventsUntil([&] { return reading->bytesAvailable() > 0; }));

    QByteArray arrived;
    ASSERT_TRUE(test::runEventsUntil([&] {
        arrived += reading->readAll();
        return arrived.size() == large.size();
    }));
    EXPECT_TRUE(sink.links[1]->send("more"));
    EXPECT_FALSE(sink.links[2]->send("more"));
    ASSERT_TRUE(test::runEventsUntil([&] { return !sink.closedIndices.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(sink.closedIndices, std::vector<int>{2});
    EXPECT_EQ(listener.openCount(), 1);
}

// Output that has not drained within the limit, on the server's clock, gives
// the client up; output that drains resets the count.
TEST_F(WorkstationListenerTest, AClientWhoseOutputDoesNotDrainInTimeIsGivenUp)
{
    auto reading = connectClient(1);
    auto stuck = connectClient(2);
    stuck->setReadBufferSize(1);
    const QByteArray large(MoreThanTheKernelHolds, 'x');
    for (const int index : {1, 2})
        ASSERT_TRUE(sink.links[index]->send(large));
    QByteArray arrived;
    ASSERT_TRUE(test::runEventsUntil([&] {
        arrived += reading->readAll();
        return arrived.size() == large.size();
    }));

    clock.advanceMs(WorkstationListener::DrainLimitMs);
    listener.giveUpUndrained();
    EXPECT_TRUE(sink.closedIndices.empty()) << "given up too early";
    clock.advanceMs(1);
    test::runEventsUntil([] { return false; }, WorkstationListener::MinimumRealStallMs + 100);
    listener.giveUpUndrained();
    EXPECT_EQ(sink.closedIndices, std::vector<int>{2});
    EXPECT_EQ(listener.openCount(), 1);
}

// Messages handed over back to back, before the server's loop came round to
// write them, are not held against a reading client, not even when the
// server's clock jumps past the time-out meanwhile (as under the test hooks).
TEST_F(WorkstationListenerTest, ABurstOfOutputIsNotHeldAgainstAReadingClient)
{
    auto client = connectClient(1);
    const qsizetype part = WorkstationListener::OutputLimitBytes * 3 / 4;
    ASSERT_TRUE(sink.links[1]->send(QByteArray(part, 'a')));
    ASSERT_TRUE(sink.links[1]->send(QByteArray(part, 'b')));
    clock.advanceMs(WorkstationListener::DrainLimitMs + 1);
    listener.giveUpUndrained();
    QByteArray arrived;
    EXPECT_TRUE(test::runEventsUntil([&] {
        arrived += client->readAll();
        return arrived.size() == 2 * part;
    }));
    EXPECT_TRUE(sink.closedIndices.empty());
    EXPECT_EQ(listener.openCount(), 1);
}

// At the end the server waits for closed sockets to hand out their last bytes,
// but never longer than it is told.
TEST_F(WorkstationListenerTest, WhenClosedWaitsForTheLastBytesWithinTheLimit)
{
    struct Case {
        const char* client;
        bool reads;
        qsizetype bytes;
    };
    // The reading client's socket is gone before the next case begins.
    const Case cases[] = {{"reading", true, 100}, {"not reading", false, MoreThanTheKernelHolds}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.client);
        auto client = connectClient(sink.lastIndex + 1);
        if (!c.reads)
            client->setReadBufferSize(1);
        ASSERT_TRUE(sink.links[sink.lastIndex]->send(QByteArray(c.bytes, 'x')));
        sink.close(sink.lastIndex);
        EXPECT_EQ(listener.closingCount(), 1);
        constexpr int LimitMs = 300;
        bool done = false;
        listener.whenClosed(LimitMs, [&done] { done = true; });
        QByteArray arrived;
        ASSERT_TRUE(test::runEventsUntil([&] {
            if (c.reads)
                arrived += client->readAll();
            return done;
        }, 5000));
        EXPECT_EQ(listener.closingCount(), c.reads ? 0 : 1);
        if (c.reads)
            EXPECT_TRUE(test::runEventsUntil([&] {
                arrived += client->readAll();
                return arrived.size() == c.bytes;
            }));
    }
}

TEST_F(WorkstationListenerTest, ARefusedConnectionIsClosed)
{
    sink.refuseNext = true;
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, listener.port());
    ASSERT_TRUE(client.waitForConnected(5000));
    EXPECT_TRUE(closedByServer(client));
    EXPECT_EQ(listener.openCount(), 0);
}

TEST_F(WorkstationListenerTest, OnlyConnectionsThatStayUnregisteredPastTheLimitAreClosed)
{
    auto early = connectClient(1);
    auto registered = connectClient(2);
    sink.registeredIndices.insert(2);
    clock.advanceMs(WorkstationListener::RegistrationLimitMs - 1000);
    auto late = connectClient(3);

    listener.closeUnregistered();
    EXPECT_EQ(listener.openCount(), 3); // nobody is past the limit yet

    clock.advanceMs(1000);
    listener.closeUnregistered();
    EXPECT_TRUE(closedByServer(*early));
    EXPECT_EQ(registered->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(late->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(listener.openCount(), 2);
}

TEST_F(WorkstationListenerTest, AWallClockJumpDoesNotCountTowardsTheLimit)
{
    auto client = connectClient(1);
    clock.setWallClock(clock.now().addDays(1));
    listener.closeUnregistered();
    QCoreApplication::processEvents();
    EXPECT_EQ(client->state(), QAbstractSocket::ConnectedState);
}

// A sink whose every read takes longer than a slice, and which notes each
// event with the turn of the event loop it came in.
class SlowSink : public RecordingSink {
public:
    void received(int index, const QByteArray& bytes) override
    {
        QElapsedTimer busy;
        busy.start();
        while (busy.elapsed() <= WorkstationListener::SliceMs) {
        }
        RecordingSink::received(index, bytes);
        events.push_back({index, turn});
    }
    void closed(int index) override
    {
        RecordingSink::closed(index);
        events.push_back({-index, turn});
    }

    struct Event {
        int index; // negative: the close of that connection
        int turn;
    };
    std::vector<Event> events;
    int turn = 0;
};

// `count` clients connected one by one, each handed on before the next.
::testing::AssertionResult connectClients(const WorkstationListener& listener, const RecordingSink& sink, int count,
                                          std::vector<std::unique_ptr<QTcpSocket>>& clients)
{
    for (int i = 1; i <= count; ++i) {
        clients.push_back(std::make_unique<QTcpSocket>());
        clients.back()->connectToHost(QHostAddress::LocalHost, listener.port());
        if (!clients.back()->waitForConnected(5000) || !test::runEventsUntil([&] { return sink.lastIndex == i; }))
            return ::testing::AssertionFailure() << "client " << i << " not handed on";
    }
    return ::testing::AssertionSuccess();
}

// Reads that all come in one turn are handed on over several turns, so that
// the event loop serves others in between; each connection's reads and its
// close keep their order.
TEST(WorkstationListenerSlices, ABurstLongerThanASliceIsHandedOnOverSeveralTurnsInOrder)
{
    test::useQtApplication();
    ManualClock clock;
    SlowSink sink;
    WorkstationListener listener(clock, sink);
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    constexpr int Clients = 4;
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    ASSERT_TRUE(connectClients(listener, sink, Clients, clients));
    QTimer turns; // fires once in every turn of the event loop
    QObject::connect(&turns, &QTimer::timeout, [&] { ++sink.turn; });
    turns.start(0);

    // Everything is sent before the listener's thread runs its loop again; a
    // byte above any key can begin no message, so each read is handed on at once.
    const auto sent = [](int client) { return QByteArray(1, static_cast<char>(0xe0 + client)); };
    for (int i = 0; i < Clients; ++i) {
        clients[i]->write(sent(i));
        ASSERT_TRUE(clients[i]->waitForBytesWritten(5000));
    }
    clients.back()->disconnectFromHost();
    ASSERT_TRUE(test::runEventsUntil([&] { return sink.closedIndices == std::vector<int>{Clients}; }));

    std::vector<int> order;
    for (const SlowSink::Event& e : sink.events)
        order.push_back(e.index);
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order.back(), -Clients); // the close comes after what the client sent before it
    EXPECT_EQ(std::set<int>(order.begin(), order.end() - 1), (std::set<int>{1, 2, 3, 4}));
    for (int i = 1; i <= Clients; ++i)
        EXPECT_EQ(sink.reads[i], sent(i - 1));
    for (std::size_t i = 1; i + 1 < sink.events.size(); ++i)
        EXPECT_GT(sink.events[i].turn, sink.events[i - 1].turn) << "read " << i + 1 << " came in the same turn";
}

// Reads that wait for a later slice are read from the system but not yet
// handed on: they still count as unread.
TEST(WorkstationListenerSlices, AReadWaitingForALaterSliceIsUnread)
{
    test::useQtApplication();
    ManualClock clock;
    class CheckingSink : public SlowSink {
    public:
        void received(int index, const QByteArray& bytes) override
        {
            SlowSink::received(index, bytes);
            for (const auto& [other, link] : links)
                if (reads[other].isEmpty() && !listener->hasUnread(other))
                    notUnread.push_back(other);
        }
        WorkstationListener* listener = nullptr;
        std::vector<int> notUnread;
    } sink;
    WorkstationListener listener(clock, sink);
    sink.listener = &listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    constexpr int Clients = 4;
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    ASSERT_TRUE(connectClients(listener, sink, Clients, clients));
    // A byte above any key can begin no message, so each read is handed on at once.
    for (int i = 0; i < Clients; ++i) {
        clients[i]->write(QByteArray(1, static_cast<char>(0xe0 + i)));
        ASSERT_TRUE(clients[i]->waitForBytesWritten(5000));
    }
    ASSERT_TRUE(test::runEventsUntil([&] { return sink.events.size() == static_cast<std::size_t>(Clients); }));
    EXPECT_TRUE(sink.notUnread.empty());
    for (int i = 1; i <= Clients; ++i)
        EXPECT_FALSE(listener.hasUnread(i));
}

} // namespace
} // namespace ov
