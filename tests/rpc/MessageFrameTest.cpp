/*
 * Checks that a message turned into a frame directly equals, byte for byte, the frame made by way
 * of its CBOR value, and that what was written reads back the same. The value route through the
 * codec's encode serves as the reference, so a change to either writer shows up as a difference.
 * Further tests cover the send stamp, texts that UTF-8 decoders tend to alter, and sizes at and
 * just past the limits. Both writers report a message past the limits by returning an empty frame.
 */
#include "common/rpc/FrameCodec.h"
#include "common/rpc/Message.h"
#include "common/rpc/Protocol.h"
#include "tests/rpc/RpcTestSupport.h"

#include <QCborArray>
#include <QCborMap>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ov::test {
namespace {

using rpc::Message;

Message stamped(Message message, qint64 sentMs)
{
    message.sentMs = sentMs;
    return message;
}

TEST(MessageFrame, EveryMessageIsFramedByteForByteAsItsValueIs)
{
    const QCborArray values = everyKindOfValue();
    const Message messages[] = {
        Message::access(1, QStringLiteral("code")),
        Message::create(2, QStringLiteral("OVServer2004.OVConnection")),
        Message::call(3, 70000, QStringLiteral("Add"), CallKind::PropertyLet, values),
        Message::members(4, 5),
        Message::notify(6, QStringLiteral("NewConnect"), CallKind::Method, values),
        Message::release(7, 8),
        Message::result(9, QCborArray{rpc::Kind::Long, -5}, values),
        Message::result(10, QCborValue(QCborValue::Undefined), {}),
        Message::failure(0, Failure{rpc::Errors::Malformed, QStringLiteral("src"), QStringLiteral("Ä bad one")}),
        stamped(Message::create(11, QStringLiteral("OVServer2004.OVConnection")), 987654321),
        stamped(Message::call(12, 5, QStringLiteral("logoffUser"), CallKind::Method, {}), std::numeric_limits<qint64>::max()),
    };
    for (const Message& message : messages) {
        SCOPED_TRACE(message.op.toStdString());
        const QByteArray expected = rpc::FrameCodec::encode(message.toCbor());
        // An empty frame is how encode reports failure, so without this check two failing writers
        // would compare equal and the case would pass.
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_TRUE(message.toFrame() == expected);
    }
}

// A message's texts (a failure's description, a notification's name) read
// back whole when they begin with U+FEFF, and a lone surrogate as U+FFFD.
// A create or a call carries when it was sent; no other message does, and a
// stamp is read only as a positive integer.
TEST(MessageFrame, ARequestsSendTimeReadsBackAndIsReadOnlyAsAPositiveInteger)
{
    // The second field is the stamp expected after the round trip. A call sent at 0 and a members
    // or result stamped 77 all read back as 0, because the key is not written for them.
    const struct {
        Message message;
        qint64 sentMsRead;
    } cases[] = {
        {stamped(Message::create(1, QStringLiteral("P.Q")), 1), 1},
        {stamped(Message::call(2, 5, QStringLiteral("m"), CallKind::Method, {}), 86'400'000), 86'400'000},
        {stamped(Message::call(3, 5, QStringLiteral("m"), CallKind::Method, {}), 0), 0},
        {stamped(Message::members(4, 5), 77), 0},
        {stamped(Message::result(5, QCborValue(true), {}), 77), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.id);
        const QCborValue value = c.message.toCbor();
        // A stamp of 0 means none, so the key's presence in the map has to match a nonzero
        // expected value.
        EXPECT_EQ(value.toMap().contains(rpc::Key::Sent), c.sentMsRead != 0);
        QString problem;
        const std::optional<Message> read = Message::fromCbor(value, &problem);
        ASSERT_TRUE(read) << problem.toStdString();
        EXPECT_EQ(read->sentMs, c.sentMsRead);
    }

    // Zero is refused when the key is present, although sentMs 0 is valid in memory: there it
    // leaves the key out. The float, text and boolean show that no conversion to an integer takes
    // place.
    const QCborValue notAStamp[] = {0, -1, 1.5, QStringLiteral("12"), QCborValue(true)};
    for (const QCborValue& sent : notAStamp) {
        SCOPED_TRACE(sent.toDiagnosticNotation().toStdString());
        QCborMap map = Message::create(6, QStringLiteral("P.Q")).toCbor().toMap();
        map.insert(rpc::Key::Sent, sent);
        QString problem;
        EXPECT_FALSE(Message::fromCbor(map, &problem));
        EXPECT_FALSE(problem.isEmpty());
    }
}

TEST(MessageFrame, AMessagesTextsReadBackWhole)
{
    const QString bom(QChar(0xfeff));
    const std::pair<QString, QString> texts[] = {
        {bom + QStringLiteral("pad"), bom + QStringLiteral("pad")},
        {bom + QStringLiteral("Ä"), bom + QStringLiteral("Ä")},
        {QString(QChar(0xd800)) + QStringLiteral("x"), QString(QChar::ReplacementCharacter) + QStringLiteral("x")},
        {QString(QChar(0)) + QStringLiteral("x"), QString(QChar(0)) + QStringLiteral("x")},
    };
    for (const auto& [sent, arrives] : texts) {
        const Message failure = Message::failure(1, Failure{rpc::Errors::Malformed, sent, sent});
        rpc::FrameCodec codec;
        codec.append(failure.toFrame());
        QCborValue read;
        std::optional<Message> back;
        // The codec may hand over a finished message or just the value. Both are accepted here,
        // since the texts have to survive either way of reading.
        ASSERT_EQ(codec.next(read, back), rpc::FrameCodec::Result::Frame);
        if (!back)
            back = Message::fromCbor(read, nullptr);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->error.description, arrives);
        EXPECT_EQ(back->error.source, arrives);
    }
}

TEST(MessageFrame, AMessagePastTheLimitsIsNotFramed)
{
    QCborArray atTheLimit;
    for (qint64 i = 0; i < rpc::MaxItemsPerArray; ++i)
        atTheLimit.append(0);
    // The message map and its arguments are two of the levels.
    QCborValue deepest(1);
    // The loop wraps the number MaxNestingDepth - 2 times. With a limit of 4 it would give [[1]];
    // the arguments array and the message map add two levels and reach exactly 4.
    for (int depth = 2; depth < rpc::MaxNestingDepth; ++depth)
        deepest = QCborArray{deepest};
    struct Case {
        const char* name;
        QCborArray args;
        bool framed;
    };
    // The copy holds MaxItemsPerArray + 1 items, so the pair of cases pins the limit as inclusive.
    QCborArray oneMore = atTheLimit;
    oneMore.append(0);
    const Case cases[] = {
        {"as many arguments as an array holds", atTheLimit, true},
        {"one argument more", oneMore, false},
        {"nested as deep as allowed", QCborArray{deepest}, true},
        {"one level deeper", QCborArray{QCborArray{deepest}}, false},
        {"text over the limit", QCborArray{QString(rpc::MaxTextBytesPerFrame + 1, QLatin1Char('t'))}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Message message = Message::notify(1, QStringLiteral("UpdateTime"), CallKind::Method, c.args);
        const QByteArray frame = message.toFrame();
        EXPECT_EQ(!frame.isEmpty(), c.framed);
        // For a refused case this also requires encode to return an empty frame, so both writers
        // have to draw the limit at the same place.
        EXPECT_TRUE(frame == rpc::FrameCodec::encode(message.toCbor()));
    }
}

} // namespace
} // namespace ov::test
