/*
 * Drives a WorkstationListener over real loopback sockets, with a recording sink in place of the
 * connection core. When a client connects, the listener hands the sink a link, and the number
 * accept() returns names that connection in the later callbacks. The sink owns the link, so a test
 * ends a connection from the server's side through the sink. Sockets and callbacks move on only
 * while Qt events run, so tests wait with test::runEventsUntil before they check. The registration
 * limit is measured on a ManualClock and costs no real waiting.
 */
#include "server/host/WorkstationListener.h"
#include "tests/support/EventLoop.h"
#include "common/automation/ManualClock.h"

#include <QCoreApplication>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace ov {
namespace {

// The connection core as the listener sees it: numbers connections 1, 2, 3...
// and records every event.
class RecordingSink : public ListenerSink {
public:
    // Takes ownership of the link. Numbering starts at 1 because 0 is the answer for a refusal.
    int accept(std::unique_ptr<WorkstationLink> link) override
    {
        // The flag clears itself, so one setting refuses one connection.
        if (refuseNext) {
            refuseNext = false;
            return 0; // the link is dropped here, which must close the socket
        }
        links[++lastIndex] = std::move(link);
        return lastIndex;
    }
    // TCP keeps no message boundaries, so one write may come in several reads; the bytes are
    // joined per connection.
    void received(int index, const QByteArray& bytes) override { reads[index] += bytes; ++readCount[index]; }
    void closed(int index) override
    {
        // Nothing filters repeats here: a close reported twice leaves two entries, which the exact
        // comparison in the tests catches.
        closedIndices.push_back(index);
        links.erase(index);
    }
    void sendCompleted(int index) override { ++completedSends[index]; }
    bool registered(int index) const override { return registeredIndices.count(index) != 0; }
    // The close from the core's side. It leaves closedIndices alone, so an entry there can only
    // come from the listener. A number no longer held is ignored.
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
    std::map<int, int> completedSends;
    std::set<int> registeredIndices;
};

class WorkstationListenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::useQtApplication();
        // Port 0 lets the system pick a free port; clients ask listener.port() for it.
        ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    }

    // expectedLinks is the total accepted since the test began, not the number open. The second
    // wait is needed because the system can complete a connection before the listener has accepted
    // it.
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
    // Declared last, so it is built after the clock and sink it refers to and destroyed before
    // them.
    WorkstationListener listener{clock, sink};
};

TEST_F(WorkstationListenerTest, EachConnectionIsHandedOnAndItsReadsArriveUnderItsNumber)
{
    auto first = connectClient(1);
    auto second = connectClient(2);
    // Written in reverse order of connecting, so order of arrival cannot pass for the right
    // number.
    second->write("second");
    first->write("first");
    ASSERT_TRUE(test::runEventsUntil([&] { return sink.reads[1] == "first" && sink.reads[2] == "second"; }));
    EXPECT_EQ(listener.openCount(), 2);
}

TEST_F(WorkstationListenerTest, ASendGoesOutOnItsConnectionAndReportsItsCompletion)
{
    auto client = connectClient(1);
    ASSERT_TRUE(sink.links[1]->send("hello"));
    ASSERT_TRUE(test::runEventsUntil([&] { return client->bytesAvailable() >= 5; }));
    EXPECT_EQ(client->readAll(), "hello");
    EXPECT_TRUE(test::runEventsUntil([&] { return sink.completedSends[1] == 1; }));
}

TEST_F(WorkstationListenerTest, AClientThatClosesIsReportedOnce)
{
    auto client = connectClient(1);
    client->disconnectFromHost();
    ASSERT_TRUE(test::runEventsUntil([&] { return !sink.closedIndices.empty(); }));
    // Gives a second report the chance to arrive before the list is compared.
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

TEST_F(WorkstationListenerTest, ARefusedConnectionIsClosed)
{
    sink.refuseNext = true;
    // connectClient() does not fit here: a refusal leaves lastIndex at 0, so its wait for a link
    // would not be met.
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
    // The first two connections are now 1000 ms short of the limit, while the third starts at age
    // 0.
    clock.advanceMs(WorkstationListener::RegistrationLimitMs - 1000);
    auto late = connectClient(3);

    listener.closeUnregistered();
    EXPECT_EQ(listener.openCount(), 3); // nobody is past the limit yet

    // The first two now stand exactly at the limit, which already counts as past it. The early one
    // is closed, number 2 is spared as registered, and the late one is only 1000 ms old.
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
    // Only the wall clock moves; without advanceMs() the connection has not aged.
    clock.setWallClock(clock.now().addDays(1));
    listener.closeUnregistered();
    QCoreApplication::processEvents();
    EXPECT_EQ(client->state(), QAbstractSocket::ConnectedState);
}

} // namespace
} // namespace ov
