#include "common/rpc/FrameCodec.h"
#include "common/rpc/Protocol.h"
#include "tests/rpc/RpcTestSupport.h"

#include <QCborMap>

#include <gtest/gtest.h>

namespace ov::test {
namespace {

using rpc::FrameCodec;

TEST(FrameCodec, FramesSurviveAnySplitOfTheStream)
{
    const QCborValue first(QCborMap{{QStringLiteral("op"), QStringLiteral("call")}, {QStringLiteral("id"), 1}});
    const QCborValue second(QStringLiteral("zweite"));
    const QByteArray stream = FrameCodec::encode(first) + FrameCodec::encode(second);
    ASSERT_EQ(stream.left(4), lengthPrefix(static_cast<quint32>(first.toCbor().size())));

    FrameCodec byteByByte;
    std::vector<QCborValue> seen;
    QCborValue frame;
    for (char byte : stream) {
        byteByByte.append(QByteArray(1, byte));
        while (byteByByte.next(frame) == FrameCodec::Result::Frame)
            seen.push_back(frame);
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], first);
    EXPECT_EQ(seen[1], second);
    EXPECT_EQ(byteByByte.buffered(), 0);
}

TEST(FrameCodec, BadFramesAreReported)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        FrameCodec::Result expected;
    };
    const std::vector<Case> cases = {
        {"header only half there", QByteArray::fromHex("0000"), FrameCodec::Result::NeedMore},
        {"body cut short", lengthPrefix(5) + QByteArray::fromHex("6361"), FrameCodec::Result::NeedMore},
        {"length over the limit", lengthPrefix(rpc::MaxFrameSize + 1), FrameCodec::Result::TooLong},
        {"empty body", lengthPrefix(0), FrameCodec::Result::BadCbor},
        {"not CBOR", lengthPrefix(2) + QByteArray::fromHex("ffff"), FrameCodec::Result::BadCbor},
        {"item cut inside the frame", lengthPrefix(2) + QByteArray::fromHex("6361"), FrameCodec::Result::BadCbor},
        {"trailing bytes", lengthPrefix(2) + QByteArray::fromHex("0102"), FrameCodec::Result::BadCbor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameCodec codec;
        codec.append(c.bytes);
        QCborValue frame;
        EXPECT_EQ(codec.next(frame), c.expected);
    }
}

TEST(FrameCodec, BadFrameIsSkippedAndTheNextOneRead)
{
    FrameCodec codec;
    codec.append(lengthPrefix(1) + QByteArray::fromHex("ff") + FrameCodec::encode(QCborValue(7)));
    QCborValue frame;
    EXPECT_EQ(codec.next(frame), FrameCodec::Result::BadCbor);
    ASSERT_EQ(codec.next(frame), FrameCodec::Result::Frame);
    EXPECT_EQ(frame, QCborValue(7));
}

TEST(FrameCodec, ValueOverTheLimitIsNotFramed)
{
    EXPECT_TRUE(FrameCodec::encode(QCborValue(QByteArray(rpc::MaxFrameSize, 'x'))).isEmpty());
    EXPECT_FALSE(FrameCodec::encode(QCborValue(QByteArray(rpc::MaxFrameSize - 8, 'x'))).isEmpty());
}

} // namespace
} // namespace ov::test
