/*
 * Compares two ways of reading a message body: MessageReader, which goes straight from the bytes
 * to a message, and the general way, which decodes a whole CBOR value and then interprets its map.
 * The straight reader may decline a body by returning nothing, but whatever it does return has to
 * match the general result. The tests therefore check both that ordinary messages are not declined
 * and that unusual or malformed forms are. The last test goes through FrameCodec, which gives a
 * message when the straight way worked and the decoded value otherwise.
 */
#include "common/rpc/FrameCodec.h"
#include "common/rpc/Message.h"
#include "common/rpc/MessageReader.h"
#include "common/rpc/Protocol.h"
#include "tests/rpc/RpcTestSupport.h"

#include <QCborArray>
#include <QCborMap>

#include <gtest/gtest.h>

#include <optional>

namespace ov::test {
namespace {

using rpc::Message;
using rpc::MessageReader;

// The message as the general way reads it: the whole value, then its map.
std::optional<Message> readAsValue(const QByteArray& body)
{
    QString problem;
    return Message::fromCbor(QCborValue::fromCbor(body), &problem);
}

// Goes field by field, so a failure names the field that differs. Fields that an op does not use
// are compared too, which makes both readers leave them at the same defaults.
void expectSameMessage(const Message& straight, const Message& general)
{
    EXPECT_EQ(straight.op, general.op);
    EXPECT_EQ(straight.id, general.id);
    EXPECT_EQ(straight.handle, general.handle);
    EXPECT_EQ(straight.count, general.count);
    EXPECT_EQ(straight.accessCode, general.accessCode);
    EXPECT_EQ(straight.progId, general.progId);
    EXPECT_EQ(straight.member, general.member);
    EXPECT_EQ(straight.kind, general.kind);
    // Compared as bytes: a NaN is equal to itself there.
    EXPECT_EQ(straight.value.toCbor(), general.value.toCbor());
    EXPECT_EQ(QCborValue(straight.args).toCbor(), QCborValue(general.args).toCbor());
    EXPECT_EQ(straight.error.code, general.error.code);
    EXPECT_EQ(straight.error.source, general.error.source);
    EXPECT_EQ(straight.error.description, general.error.description);
}

// Drops the length header, because both readers take the bare CBOR. The message has to be within
// the frame limits: toFrame returns an empty array otherwise, and slicing past its end is not
// allowed.
QByteArray bodyOf(const Message& message)
{
    return message.toFrame().sliced(rpc::FrameHeaderSize);
}

// A map written pair by pair, so that a key may come twice.
QByteArray mapOf(std::initializer_list<std::pair<QCborValue, QCborValue>> pairs)
{
    // A CBOR map head of one byte is 0xa0 plus the number of pairs, so six pairs give a6. This
    // form holds up to 23 pairs; more would need a longer head.
    QByteArray bytes(1, static_cast<char>(0xa0 + pairs.size()));
    for (const auto& [key, value] : pairs)
        bytes += key.toCbor() + value.toCbor();
    return bytes;
}

// Reads each char as Latin-1, so the byte fc in a literal becomes U+00FC whatever the encoding of
// the source file.
QCborValue text(const char* latin1)
{
    return QCborValue(QString::fromLatin1(latin1));
}

TEST(MessageReader, MessagesAsPeersWriteThemAreReadStraightAndAlike)
{
    const QCborArray smallCall{QCborArray{rpc::Kind::Long, 1}};
    const QCborValue reference(QCborMap{{text("owner"), text("server")}, {text("handle"), 3}, {text("type"), text("Counter")}});
    // The currency argument is the lowest 64-bit integer. It is written as a subtraction because
    // 9223372036854775808 does not fit a signed literal, so it cannot simply be negated.
    const Message messages[] = {
        Message::access(1, QStringLiteral("code")),
        Message::create(2, QStringLiteral("OVServer2004.OVConnection")),
        Message::call(3, 7, QStringLiteral("Add"), CallKind::Method, smallCall),
        Message::call(4, 7, QString(), CallKind::PropertyLet,
                      QCborArray{QCborArray{rpc::Kind::Double, -0.5}, QCborArray{rpc::Kind::Currency, -9223372036854775807LL - 1},
                                 QCborArray{rpc::Kind::Object, reference}, QCborArray{rpc::Kind::Null}}),
        Message::members(5, 7),
        Message::notify(7, QStringLiteral("NewConnect"), CallKind::Method, smallCall),
        Message::release(7, 2),
        Message::result(8, QCborArray{rpc::Kind::Long, 12}, smallCall),
        Message::result(9, QCborValue(QCborValue::Undefined), {}),
        Message::failure(0, Failure{rpc::Errors::Malformed, QStringLiteral("src"), QStringLiteral("bad one")}),
    };
    for (const Message& message : messages) {
        SCOPED_TRACE(message.op.toStdString());
        const QByteArray body = bodyOf(message);
        const std::optional<Message> straight = MessageReader::read(body);
        const std::optional<Message> general = readAsValue(body);
        // Declining is allowed in general, so this has to be asserted: without it, a reader that
        // sent ordinary messages the slow way would go unnoticed.
        ASSERT_TRUE(straight.has_value());
        ASSERT_TRUE(general.has_value());
        expectSameMessage(*straight, *general);
    }
}

// Whatever it reads straight, of any value, is what the general way reads.
TEST(MessageReader, WhatItReadsOfAnyValueIsWhatTheValueHolds)
{
    const QCborArray values = everyKindOfValue();
    int readStraight = 0;
    for (const QCborValue& value : values) {
        SCOPED_TRACE(value.toCbor().toHex().left(40).toStdString());
        // The value is placed both as the result and as an argument, so one body takes it through
        // both places where a message carries values.
        const QByteArray body = bodyOf(Message::result(1, value, QCborArray{value}));
        const std::optional<Message> straight = MessageReader::read(body);
        const std::optional<Message> general = readAsValue(body);
        ASSERT_TRUE(general.has_value());
        if (straight) {
            ++readStraight;
            expectSameMessage(*straight, *general);
        }
    }
    // Most values are in the forms it reads; texts beyond ASCII, byte strings, tags and rare simple values are not.
    EXPECT_GE(readStraight, values.size() - 6);
}

TEST(MessageReader, LeavesOtherFormsToTheGeneralWay)
{
    const QCborValue callOp = text("call");
    const QCborValue args = QCborArray{QCborArray{rpc::Kind::Long, 1}};
    auto callWith = [&](const QCborValue& member, const QCborValue& arguments) {
        // The arguments come last on purpose: callWithArgBytes replaces the end of the body and
        // relies on nothing following them.
        return mapOf({{text("op"), callOp}, {text("id"), 1}, {text("handle"), 2}, {text("member"), member},
                      {text("kind"), 1}, {text("args"), arguments}});
    };
    // The arguments as bytes, in forms that a value would not write again.
    auto callWithArgBytes = [&](const char* argsHex) {
        // An empty array is the single byte 80 at the end, so cutting one byte leaves the map
        // waiting for its last value. For example, 81 82 03 1b 80... then supplies one argument
        // whose integer is 2^63, one more than a signed 64-bit integer holds.
        return callWith(text("Add"), QCborArray{}).chopped(1) + QByteArray::fromHex(argsHex);
    };
    // Decoded from bytes because inserting into a QCborMap replaces the value already under that
    // key, so the doubled handle could not be built that way.
    const QCborValue twiceHandle = QCborArray{
        QCborArray{rpc::Kind::Object, QCborValue::fromCbor(mapOf({{text("owner"), text("server")}, {text("handle"), 3},
                                                                  {text("handle"), 4}}))}};
    struct Case {
        const char* name;
        QByteArray body;
        bool readStraight;
    };
    // In the first case the op is release and then call; taking the later one would give a call
    // without a member. In the nesting case the message map and MaxNestingDepth array heads make
    // one level too many.
    const Case cases[] = {
        {"a key given twice: the first one counts", mapOf({{text("op"), text("release")}, {text("op"), callOp},
                                                           {text("handle"), 1}, {text("count"), 2}}), true},
        {"a key no message uses", mapOf({{text("op"), text("members")}, {text("id"), 1}, {text("handle"), 2},
                                         {text("extra"), QCborArray{1, 2}}}), true},
        {"a text where a value goes", mapOf({{text("op"), text("result")}, {text("id"), 1}, {text("value"), text("abc")},
                                             {text("args"), QCborArray{}}}), true},
        {"a member name that is no text", callWith(QCborValue(7), args), false},
        {"a single float", callWith(text("Add"), QCborArray{QCborArray{rpc::Kind::Single, QCborValue(1.5)}}), true},
        {"a member name beyond ASCII", callWith(text("Gr\xfc\xdf" "e"), args), false},
        {"an object reference with a key twice", callWith(text("Add"), twiceHandle), false},
        {"an integer past 64 bits", callWithArgBytes("8182031b8000000000000000"), false},
        {"a half float", callWithArgBytes("818205f93c00"), false},
        {"a tagged value", callWith(text("Add"), QCborArray{QCborValue(QCborTag(1), 5)}), false},
        {"an integer key", mapOf({{QCborValue(1), callOp}}), false},
        {"a malformed message", mapOf({{text("op"), callOp}, {text("id"), 1}}), false},
        {"not a map", QCborValue(QCborArray{1}).toCbor(), false},
        {"bytes after the map", callWith(text("Add"), args) + QByteArray(1, '\0'), false},
        {"nested past the limit", callWith(text("Add"), QCborArray{}).chopped(1) + QByteArray(rpc::MaxNestingDepth, '\x81') + '\0',
         false},
        {"an indefinite-length map", QByteArray::fromHex("bf") + text("op").toCbor() + text("members").toCbor()
                                         + text("id").toCbor() + QCborValue(1).toCbor() + text("handle").toCbor()
                                         + QCborValue(2).toCbor() + QByteArray::fromHex("ff"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Message> straight = MessageReader::read(c.body);
        // An empty result covers both malformed bodies and valid ones in a form the reader leaves
        // alone. A caller cannot tell them apart from it and has to take the general way to find
        // out.
        EXPECT_EQ(straight.has_value(), c.readStraight);
        if (straight) {
            const std::optional<Message> general = readAsValue(c.body);
            ASSERT_TRUE(general.has_value());
            expectSameMessage(*straight, *general);
        }
    }
}

// Through the frame reader: a message read straight, a value for the rest, and
// the same verdicts on bad frames as before.
TEST(MessageReader, FramesGiveTheMessageOrTheValue)
{
    rpc::FrameCodec codec;
    const Message release = Message::release(4, 1);
    // The last key is not ASCII, and that alone makes the straight reader decline an otherwise
    // ordinary members message.
    const QCborValue beyondAscii(QCborMap{{text("op"), text("members")}, {text("id"), 1}, {text("handle"), 2},
                                          {QStringLiteral("\u00e9t\u00e9"), 1}});
    // Four frames go in at once, so each next has to consume exactly its own. The third holds only
    // ff, a CBOR break with nothing to end. The fourth is MaxNestingDepth + 1 array heads around a
    // zero, hence its length of MaxNestingDepth + 2.
    codec.append(release.toFrame() + rpc::FrameCodec::encode(beyondAscii) + lengthPrefix(1) + QByteArray::fromHex("ff")
                 + lengthPrefix(rpc::MaxNestingDepth + 2) + QByteArray(rpc::MaxNestingDepth + 1, '\x81') + '\0');
    QCborValue value;
    std::optional<Message> message;
    ASSERT_EQ(codec.next(value, message), rpc::FrameCodec::Result::Frame);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->op, rpc::Op::Release);
    EXPECT_EQ(message->count, 1);
    // One of the two outputs is filled per frame: with a message read straight, the value stays
    // undefined.
    EXPECT_TRUE(value.isUndefined());

    ASSERT_EQ(codec.next(value, message), rpc::FrameCodec::Result::Frame);
    // The same variable held the release message a moment ago, so next has to clear it; a caller
    // would otherwise handle the earlier message twice.
    EXPECT_FALSE(message.has_value());
    EXPECT_EQ(value, beyondAscii);

    EXPECT_EQ(codec.next(value, message), rpc::FrameCodec::Result::BadCbor);
    EXPECT_FALSE(message.has_value());
    // The bad frame before this one did not stop the codec. The length prefix tells where a frame
    // ends even when its content cannot be read.
    EXPECT_EQ(codec.next(value, message), rpc::FrameCodec::Result::OverLimit);
    EXPECT_FALSE(codec.problem().isEmpty());
    // Nothing is left over, so the over-limit frame was consumed as well.
    EXPECT_EQ(codec.next(value, message), rpc::FrameCodec::Result::NeedMore);
}

} // namespace
} // namespace ov::test
