#include "common/rpc/ConnectionSocket.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <thread>

namespace ov::test {
namespace {

// A connection socket on one end of a socket pair; the test plays the peer on the other.
class ConnectionSocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        useQtApplication();
        int ends[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        peer = ends[1];
        socket = std::make_unique<rpc::ConnectionSocket>(
            ends[0], [this](QByteArrayView bytes) { received.append(bytes); }, [this] { ++closes; });
    }
    void TearDown() override
    {
        socket.reset();
        if (peer >= 0)
            ::close(peer);
    }

    void peerSends(const QByteArray& bytes) { ASSERT_EQ(::write(peer, bytes.constData(), bytes.size()), bytes.size()); }

    // Everything the peer can read without waiting.
    QByteArray peerReadsWhatIsThere()
    {
        QByteArray all;
        char chunk[65536];
        ssize_t got = 0;
        while ((got = ::recv(peer, chunk, sizeof chunk, MSG_DONTWAIT)) > 0)
            all.append(chunk, got);
        return all;
    }

    int peer = -1;
    std::unique_ptr<rpc::ConnectionSocket> socket;
    QByteArray received;
    int closes = 0;
};

TEST_F(ConnectionSocketTest, BytesSentInPiecesArriveWholeAndInOrder)
{
    const QByteArray pieces[] = {QByteArray("\x00\x00", 2), QByteArray("\x00\x05" "ab", 4), QByteArray("cde")};
    QByteArray expected;
    for (const QByteArray& piece : pieces) {
        peerSends(piece);
        expected += piece;
        ASSERT_TRUE(runEventsUntil([&] { return received.size() == expected.size(); }));
    }
    EXPECT_EQ(received, expected);
    EXPECT_EQ(closes, 0);
}

TEST_F(ConnectionSocketTest, APeerThatGoesAwayIsReportedOnceAndTakesNoMoreOutput)
{
    peerSends("last words");
    ::close(peer);
    peer = -1;
    ASSERT_TRUE(runEventsUntil([&] { return closes > 0; }));
    EXPECT_EQ(received, QByteArray("last words"));
    EXPECT_FALSE(socket->isOpen());
    EXPECT_FALSE(socket->write("anyone?"));
    runEventsUntil([] { return false; }, 50);
    EXPECT_EQ(closes, 1);
}

// What the system does not take waits, in order, until the peer reads again;
// a peer that goes away meanwhile ends the connection once.
TEST_F(ConnectionSocketTest, OutputWaitsForAPeerThatStoppedReadingAndArrivesInOrder)
{
    QByteArray expected;
    for (int i = 0; socket->pendingOutput() == 0; ++i) {
        const QByteArray block(64 * 1024, static_cast<char>('a' + i % 26));
        ASSERT_TRUE(socket->write(block));
        expected += block;
    }
    const QByteArray behind(1000, 'z');
    ASSERT_TRUE(socket->write(behind));
    expected += behind;

    QByteArray got;
    ASSERT_TRUE(runEventsUntil([&] {
        got += peerReadsWhatIsThere();
        return got.size() >= expected.size();
    }, 20000));
    EXPECT_TRUE(got == expected);
    EXPECT_EQ(socket->pendingOutput(), 0);

    while (socket->pendingOutput() == 0)
        ASSERT_TRUE(socket->write(QByteArray(64 * 1024, 'x')));
    ::close(peer);
    peer = -1;
    ASSERT_TRUE(runEventsUntil([&] { return closes > 0; }));
    EXPECT_FALSE(socket->isOpen());
    EXPECT_EQ(socket->pendingOutput(), 0);
    runEventsUntil([] { return false; }, 50);
    EXPECT_EQ(closes, 1);
}

// A lingering connection answers a peer that asks again at once in the same
// pass, one that asks later from the loop, and a peer that goes while it
// lingers is reported once: whatever the linger, every ask is answered, in
// order.
TEST(ConnectionSocketLinger, AnswersEveryAskInOrderAndReportsThePeersEndOnce)
{
    useQtApplication();
    using std::chrono::microseconds;
    for (const microseconds linger : {microseconds(0), microseconds(50), microseconds(20000)}) {
        int ends[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        int closes = 0;
        QByteArray asked;
        std::unique_ptr<rpc::ConnectionSocket> socket;
        socket = std::make_unique<rpc::ConnectionSocket>(
            ends[0],
            [&](QByteArrayView bytes) {
                asked.append(bytes);
                socket->write(QByteArray(bytes.data(), bytes.size()).toUpper());
            },
            [&] { ++closes; });
        socket->setLinger(linger);
        const int peer = ends[1];
        QByteArray answers;
        std::thread asking([&] {
            for (int i = 0; i < 200; ++i) {
                const char ask = char('a' + i % 26);
                ASSERT_EQ(::send(peer, &ask, 1, MSG_NOSIGNAL), 1);
                char answer = 0;
                ASSERT_EQ(::recv(peer, &answer, 1, 0), 1);
                answers.append(answer);
                // Now and then the next ask comes after any linger.
                if (i % 50 == 49)
                    std::this_thread::sleep_for(std::chrono::milliseconds(30));
            }
            ::close(peer);
        });
        EXPECT_TRUE(runEventsUntil([&] { return closes > 0; }, 20000)) << linger.count();
        asking.join();
        EXPECT_EQ(asked.size(), 200);
        EXPECT_EQ(answers, asked.toUpper());
        EXPECT_EQ(closes, 1);
        EXPECT_FALSE(socket->isOpen());
    }
}

} // namespace
} // namespace ov::test
