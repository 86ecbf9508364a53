#include "common/rpc/FrameCodec.h"
#include "common/rpc/Message.h"
#include "common/rpc/Protocol.h"

#include <QCborArray>
#include <QCborMap>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ov::test {
namespace {

using rpc::Message;

// Every kind of value a message can carry, at the edges of each CBOR form.
QCborArray everyKindOfValue()
{
    QCborArray values;
    for (qint64 n : {0LL, 23LL, 24LL, 255LL, 256LL, 65535LL, 65536LL, 4294967295LL, 4294967296LL, -1LL, -24LL, -25LL,
                     -256LL, -257LL, -65537LL, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()})
        values.append(QCborArray{rpc::Kind::Currency, n});
    for (double d : {0.0, -0.0, 1.5, 45000.25, 1e300, std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::denorm_min()})
        values.append(QCborArray{rpc::Kind::Double, d});
    for (const QString& s : {QString(), QStringLiteral("PC07"), QStringLiteral("Grüße, 東京 \U0001F600"),
                             QString(QChar(0xD800)) + QStringLiteral("lone"), QString(70000, QLatin1Char('x'))})
        values.append(QCborArray{rpc::Kind::String, s});
    values.append(QCborArray{rpc::Kind::Boolean, true});
    values.append(QCborArray{rpc::Kind::Boolean, false});
    values.append(QCborArray{rpc::Kind::Object, QCborValue(nullptr)});
    values.append(QCborArray{rpc::Kind::Object, QCborMap{{QStringLiteral("owner"), QStringLiteral("client")},
                                                          {QStringLiteral("handle"), 300}}});
    values.append(QCborArray{rpc::Kind::Array, QCborArray{QCborArray{0, 12}, QCborArray{0, 3}},
                             QCborArray{QCborArray{rpc::Kind::Empty}}});
    // Values no side sends, which must still be written as the value writes them.
    values.append(QCborValue(QCborValue::Undefined));
    values.append(QCborValue(QByteArray("\x01\x02", 2)));
    values.append(QCborValue(QCborTag(1), 5));
    values.append(QCborValue(QCborSimpleType(99)));
    return values;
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
        Message::failure(0, DispatchError{rpc::Errors::Malformed, QStringLiteral("src"), QStringLiteral("Ä bad one")}),
    };
    for (const Message& message : messages) {
        SCOPED_TRACE(message.op.toStdString());
        const QByteArray expected = rpc::FrameCodec::encode(message.toCbor());
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_TRUE(message.toFrame() == expected);
    }
}

TEST(MessageFrame, AMessagePastTheLimitsIsNotFramed)
{
    QCborArray atTheLimit;
    for (qint64 i = 0; i < rpc::MaxItemsPerArray; ++i)
        atTheLimit.append(0);
    // The message map and its arguments are two of the levels.
    QCborValue deepest(1);
    for (int depth = 2; depth < rpc::MaxNestingDepth; ++depth)
        deepest = QCborArray{deepest};
    struct Case {
        const char* name;
        QCborArray args;
        bool framed;
    };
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
        EXPECT_TRUE(frame == rpc::FrameCodec::encode(message.toCbor()));
    }
}

} // namespace
} // namespace ov::test
