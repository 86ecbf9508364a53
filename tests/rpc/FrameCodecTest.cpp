/*
 * Checks how CBOR values are framed for a byte stream and read back: a four-byte length, then
 * exactly one value. The tests feed a codec with append and take results with next, covering
 * split, damaged and oversized frames, and after a refused frame they expect the following one to
 * be read as if nothing had happened. The sending side is held to the same limits, where encode
 * returns nothing for a value the peer would refuse. Small builders write the CBOR by hand, since
 * the encoder would not produce many of these inputs.
 */
#include "common/rpc/FrameCodec.h"
#include "common/rpc/FrameLimits.h"
#include "common/rpc/Protocol.h"
#include "tests/rpc/RpcTestSupport.h"

#include <QCborArray>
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
    // The length counts the body only, not its own four bytes.
    ASSERT_EQ(stream.left(4), lengthPrefix(static_cast<quint32>(first.toCbor().size())));

    FrameCodec byteByByte;
    std::vector<QCborValue> seen;
    QCborValue frame;
    // The harshest split: the codec sees one byte at a time and must report a frame only on the
    // byte that completes it. The inner loop drains the codec each time, as a single append may
    // complete more than one frame.
    for (char byte : stream) {
        byteByByte.append(QByteArray(1, byte));
        while (byteByByte.next(frame) == FrameCodec::Result::Frame)
            seen.push_back(frame);
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], first);
    EXPECT_EQ(seen[1], second);
    // Nothing may be left behind once both frames are taken.
    EXPECT_EQ(byteByByte.buffered(), 0);
}

TEST(FrameCodec, BadFramesAreReported)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        FrameCodec::Result expected;
    };
    // What matters is whether more bytes could still help. The bytes 63 61 announce a text of
    // three bytes and hold one: in a frame of declared length 5 the rest may yet arrive, but in
    // one of length 2 the frame is complete and the value is broken. The last case holds two whole
    // values, 1 and 2, where a frame may hold only one.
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
    // The bad body is one byte long and complete, so its length tells the codec where the next
    // frame begins.
    codec.append(lengthPrefix(1) + QByteArray::fromHex("ff") + FrameCodec::encode(QCborValue(7)));
    QCborValue frame;
    EXPECT_EQ(codec.next(frame), FrameCodec::Result::BadCbor);
    ASSERT_EQ(codec.next(frame), FrameCodec::Result::Frame);
    EXPECT_EQ(frame, QCborValue(7));
}

// CBOR for tests of the limits, written item by item.
QByteArray repeated(const char* headerHex, const char* itemHex, qint64 count, const char* trailerHex = "")
{
    // Puts count copies of an item between a header and a trailer. With header 9f, item 8100 and
    // trailer ff this gives an array of open length whose elements are arrays holding a single 0.
    const QByteArray item = QByteArray::fromHex(itemHex);
    QByteArray bytes = QByteArray::fromHex(headerHex);
    // Reserved in one go, because the largest case adds eight million items of two bytes each.
    bytes.reserve(bytes.size() + item.size() * count + 1);
    for (qint64 i = 0; i < count; ++i)
        bytes += item;
    return bytes + QByteArray::fromHex(trailerHex);
}

QByteArray nested(int depth)
{
    // 81 opens an array of one item, so this is a 0 wrapped in depth arrays.
    return QByteArray(depth, '\x81') + QByteArray::fromHex("00");
}

QByteArray text(qint64 bytes)
{
    // The letter takes one byte in UTF-8, so the number of characters equals the number of text
    // bytes. The CBOR head comes on top of that.
    return QCborValue(QString(bytes, QLatin1Char('t'))).toCbor();
}

TEST(FrameCodec, FramesPastTheLimitsAreRefusedUnreadAndTheNextOneRead)
{
    using rpc::MaxItemsPerArray;
    using rpc::MaxItemsPerFrame;
    struct Case {
        const char* name;
        QByteArray cbor;
        FrameCodec::Result expected;
    };
    // Every array counts as a value along with its contents, so 8100 is two. For a frame limit of
    // N, N/2 - 1 such items make N - 2, and the closing 0 and the outer array bring it to exactly
    // N. The counted headers are written out: 9a00020000 declares 131072 items and ba00010000
    // declares 65536 pairs, a pair counting as two items. They must be changed together with the
    // limits, or these cases fail for a count that does not match.
    const std::vector<Case> cases = {
        {"8 million empty values", repeated("9f", "8100", 8'000'000, "ff"), FrameCodec::Result::OverLimit},
        {"one value more than a frame holds", repeated("9f", "8100", MaxItemsPerFrame / 2, "8100ff"),
         FrameCodec::Result::OverLimit},
        {"as many values as a frame holds", repeated("9f", "8100", MaxItemsPerFrame / 2 - 1, "00ff"),
         FrameCodec::Result::Frame},
        {"an array declaring 2^63 items", QByteArray::fromHex("9b7fffffffffffffff"), FrameCodec::Result::OverLimit},
        {"a map declaring 2^40 pairs", QByteArray::fromHex("bb0000010000000000"), FrameCodec::Result::OverLimit},
        {"one item more than an array holds", repeated("9f", "00", MaxItemsPerArray + 1, "ff"),
         FrameCodec::Result::OverLimit},
        {"as many items as an array holds", repeated("9f", "00", MaxItemsPerArray, "ff"), FrameCodec::Result::Frame},
        {"nested one level too deep", nested(rpc::MaxNestingDepth + 1), FrameCodec::Result::OverLimit},
        {"nested as deep as allowed", nested(rpc::MaxNestingDepth), FrameCodec::Result::Frame},
        {"text over the limit", text(rpc::MaxTextBytesPerFrame + 1), FrameCodec::Result::OverLimit},
        {"text declared larger than the frame", QByteArray::fromHex("7b7fffffffffffffff"), FrameCodec::Result::OverLimit},
        {"text in chunks over the limit",
         QByteArray::fromHex("7f") + text(rpc::MaxTextBytesPerFrame / 2) + text(rpc::MaxTextBytesPerFrame / 2 + 1)
             + QByteArray::fromHex("ff"),
         FrameCodec::Result::OverLimit},
        {"text up to the limit", text(rpc::MaxTextBytesPerFrame - 16), FrameCodec::Result::Frame},
        // The same limits in the definite-length forms that our own encoder writes.
        {"one value more than a frame holds, counted arrays", repeated("9a00020000", "8100", MaxItemsPerFrame / 2),
         FrameCodec::Result::OverLimit},
        {"as many values as a frame holds, counted arrays", repeated("9a00020000", "8100", MaxItemsPerFrame / 2 - 1, "00"),
         FrameCodec::Result::Frame},
        {"one item more than a counted array holds", repeated("9a00020001", "00", MaxItemsPerArray + 1),
         FrameCodec::Result::OverLimit},
        {"as many items as a counted array holds", repeated("9a00020000", "00", MaxItemsPerArray),
         FrameCodec::Result::Frame},
        {"one pair more than a counted map holds", repeated("ba00010001", "0000", MaxItemsPerArray / 2 + 1),
         FrameCodec::Result::OverLimit},
        {"as many pairs as a counted map holds", repeated("ba00010000", "0000", MaxItemsPerArray / 2),
         FrameCodec::Result::Frame},
        {"an array declaring more items than the frame has", QByteArray::fromHex("9a0001000001"),
         FrameCodec::Result::BadCbor},
        {"nested one level too deep in maps", repeated("", "a100", rpc::MaxNestingDepth + 1, "00"),
         FrameCodec::Result::OverLimit},
        {"nested as deep as allowed in maps", repeated("", "a100", rpc::MaxNestingDepth, "00"), FrameCodec::Result::Frame},
        {"text cut short inside the frame", QByteArray::fromHex("83000a6a616263"), FrameCodec::Result::BadCbor},
        {"texts together over the limit", QByteArray::fromHex("82") + text(rpc::MaxTextBytesPerFrame / 2) + text(rpc::MaxTextBytesPerFrame / 2),
         FrameCodec::Result::OverLimit},
        {"texts together up to the limit", QByteArray::fromHex("82") + text(rpc::MaxTextBytesPerFrame / 2 - 8) + text(rpc::MaxTextBytesPerFrame / 2 - 8),
         FrameCodec::Result::Frame},
        {"a tagged value", QByteArray::fromHex("c11a5f5e1000"), FrameCodec::Result::Frame},
        {"floats and simple values", QByteArray::fromHex("86f4f5f6f93c00fa3f800000fb3ff0000000000000"),
         FrameCodec::Result::Frame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Guards the cases themselves: a body longer than a frame may be would be refused for its
        // length and would not reach the limit it is meant to test.
        ASSERT_LE(c.cbor.size(), rpc::MaxFrameSize);
        FrameCodec codec;
        // A small valid frame follows each case. Whether the first was taken or refused, the
        // second must come out unharmed.
        codec.append(lengthPrefix(static_cast<quint32>(c.cbor.size())) + c.cbor + FrameCodec::encode(QCborValue(7)));
        QCborValue frame;
        EXPECT_EQ(codec.next(frame), c.expected);
        // A problem text is given for frames over a limit and for no other result here.
        EXPECT_EQ(codec.problem().isEmpty(), c.expected != FrameCodec::Result::OverLimit);
        ASSERT_EQ(codec.next(frame), FrameCodec::Result::Frame);
        EXPECT_EQ(frame, QCborValue(7));
    }
}

TEST(FrameCodec, ValuesPastTheLimitsAreNotFramed)
{
    QCborArray tooMany;
    // The loop includes its upper bound, so the array ends up one item too long. Taking that item
    // away below leaves exactly the limit, which must be framed.
    for (qint64 i = 0; i <= rpc::MaxItemsPerArray; ++i)
        tooMany.append(0);
    EXPECT_TRUE(FrameCodec::encode(tooMany).isEmpty());
    EXPECT_TRUE(FrameCodec::encode(QCborValue(QString(rpc::MaxTextBytesPerFrame + 1, QLatin1Char('t')))).isEmpty());
    tooMany.removeLast();
    EXPECT_FALSE(FrameCodec::encode(tooMany).isEmpty());
}

QCborValue nestedValue(int depth)
{
    QCborValue value(1);
    // Each round wraps the value so far in one more array, so depth 2 gives [[1]].
    for (int i = 0; i < depth; ++i)
        value = QCborArray{value};
    return value;
}

QCborArray items(qint64 count)
{
    QCborArray array;
    for (qint64 i = 0; i < count; ++i)
        array.append(0);
    return array;
}

// What we send is judged from the value itself where it can be: that must
// agree with the walk over the bytes, which the peer makes, at every limit.
TEST(FrameCodec, TheJudgementFromTheValueAgreesWithTheWalkAtEveryLimit)
{
    QCborMap pairs;
    // A pair counts as two items, so half the array limit fills a map. The keys run from 0
    // upwards, which makes -1 below a new key and thus one pair more.
    for (qint64 i = 0; i < rpc::MaxItemsPerArray / 2; ++i)
        pairs.insert(i, 0);
    QCborMap onePairTooMany = pairs;
    onePairTooMany.insert(-1, 0);
    // Each inner array is one short of its own limit, but three of them together hold more than a
    // frame allows, so only the total can refuse them.
    QCborArray manyArrays; // more values in all than a frame holds, none too long
    for (int i = 0; i < 3; ++i)
        manyArrays.append(items(rpc::MaxItemsPerArray - 1));
    struct Case {
        const char* name;
        QCborValue value;
        bool within;
    };
    const Case cases[] = {
        {"as many items as an array holds", items(rpc::MaxItemsPerArray), true},
        {"one item more", items(rpc::MaxItemsPerArray + 1), false},
        {"as many pairs as a map holds", pairs, true},
        {"one pair more", onePairTooMany, false},
        {"more values than a frame holds", manyArrays, false},
        {"nested as deep as allowed", nestedValue(rpc::MaxNestingDepth), true},
        {"one level deeper", nestedValue(rpc::MaxNestingDepth + 1), false},
        {"a status document", QCborArray{QString(300000, QLatin1Char('d')), 3}, true},
        {"text over the limit", QCborValue(QString(rpc::MaxTextBytesPerFrame + 1, QLatin1Char('t'))), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray body = c.value.toCbor();
        // The walk reads the encoded bytes, while certainlyWithin gets the value and only the size
        // of its encoding. Both must agree on each case, or a sender could frame what its peer
        // refuses.
        EXPECT_EQ(rpc::FrameLimits::violation(body).isEmpty(), c.within);
        EXPECT_EQ(rpc::FrameLimits::certainlyWithin(c.value, body.size()), c.within);
    }
    // A tag is left to the walk.
    const QCborValue tagged(QCborTag(1), 5);
    // False from certainlyWithin means undecided, not refused: the tagged value is still framed.
    EXPECT_FALSE(rpc::FrameLimits::certainlyWithin(tagged, tagged.toCbor().size()));
    EXPECT_FALSE(FrameCodec::encode(tagged).isEmpty());
}

TEST(FrameCodec, ValueOverTheLimitIsNotFramed)
{
    // The bytes alone fill the frame, so the CBOR head in front of them pushes it over the limit.
    // Eight bytes less leaves room for that head, which takes five at this size.
    EXPECT_TRUE(FrameCodec::encode(QCborValue(QByteArray(rpc::MaxFrameSize, 'x'))).isEmpty());
    EXPECT_FALSE(FrameCodec::encode(QCborValue(QByteArray(rpc::MaxFrameSize - 8, 'x'))).isEmpty());
}

} // namespace
} // namespace ov::test
