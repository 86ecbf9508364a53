#include "common/rpc/FrameWriter.h"
#include "tests/support/EventLoop.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ov::rpc {
namespace {

// Frames larger than the system takes at once are split between the direct
// write and the socket's buffer; a frame after one that is still waiting must
// queue behind it. The peer reads every byte once, in order.
TEST(FrameWriter, FramesArriveWholeAndInOrderWhenTheSystemTakesOnlyPart)
{
    test::useQtApplication();
    QTemporaryDir dir;
    QLocalServer server;
    ASSERT_TRUE(server.listen(dir.filePath(QStringLiteral("w.sock"))));
    QLocalSocket writer;
    writer.connectToServer(server.fullServerName());
    ASSERT_TRUE(writer.waitForConnected(5000));
    ASSERT_TRUE(test::runEventsUntil([&] { return server.hasPendingConnections(); }));
    QLocalSocket* reader = server.nextPendingConnection();

    QByteArray expected;
    for (int i = 0; i < 6; ++i) {
        const QByteArray frame(i % 2 ? 3 * 1024 * 1024 : 17, static_cast<char>('a' + i));
        FrameWriter::write(writer, frame);
        expected += frame;
    }
    QByteArray received;
    ASSERT_TRUE(test::runEventsUntil([&] {
        received += reader->readAll();
        return received.size() >= expected.size();
    }, 20000));
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
}

} // namespace
} // namespace ov::rpc
