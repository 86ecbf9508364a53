/*
 * Feeds CBOR arrays, a kind tag followed by its payload, to the variant codec and checks what it
 * refuses, what it writes, and how the reference mapper counts objects shared between two peers. A
 * Side joins a codec to a mapper that plays the server end, and a new one is built for each test
 * or case, so no handle, count or error carries over. A refused value gives an empty result and
 * leaves a code and a text on the codec. The counting test calls the mapper directly, without CBOR
 * in between.
 */
#include "common/automation/MemberTable.h"
#include "common/rpc/Protocol.h"
#include "common/rpc/ReferenceMapper.h"
#include "common/rpc/VariantCodec.h"
#include "tests/rpc/RpcTestSupport.h"

#include <QCborArray>
#include <QCborMap>

#include <gtest/gtest.h>

namespace ov::test {
namespace {

using rpc::ObjectReference;

// A proxy that only records that it exists; calls are not needed here.
class StubProxy : public rpc::PeerObject {
public:
    using PeerObject::PeerObject;
    DispatchResult invoke(const QString&, CallKind, Arguments&) override { return {}; }
    QStringList memberNames() const override { return {}; }
};

struct Side {
    Side()
        : mapper(ObjectReference::Owner::Server, nullptr,
                 [](qint64 handle, const QString& type) { return std::make_shared<StubProxy>(handle, type, nullptr); }),
          codec(mapper)
    {
    }
    // Must stay above codec: members are initialised in declaration order, and the codec's
    // constructor is given this mapper.
    rpc::ReferenceMapper mapper;
    rpc::VariantCodec codec;
};

QCborMap reference(const char* owner, qint64 handle)
{
    return QCborMap{{QStringLiteral("owner"), QString::fromLatin1(owner)}, {QStringLiteral("handle"), handle}};
}

TEST(VariantCodec, MalformedValuesAreRefused)
{
    struct Case {
        const char* name;
        QCborValue value;
        int code;
    };
    // Each pair is a lower and an upper bound, so 0..1 in two dimensions asks for 2 x 2 = 4 items;
    // the case that uses it supplies one.
    const QCborArray twoByTwoBounds{QCborArray{0, 1}, QCborArray{0, 1}};
    // The numeric cases sit just past a limit: 32768 is one above the 16-bit maximum, 1 << 31 one
    // above the 32-bit maximum, and 0.1 changes when narrowed to a float. The last case is well
    // formed but names a handle this side never gave out, hence its different code.
    const std::vector<Case> cases = {
        {"not an array", QCborValue(5), rpc::Errors::Malformed},
        {"no kind", QCborArray{}, rpc::Errors::Malformed},
        {"unknown kind", QCborArray{99, 1}, rpc::Errors::Malformed},
        {"Integer out of range", QCborArray{rpc::Kind::Integer, 32768}, rpc::Errors::Malformed},
        {"Long out of range", QCborArray{rpc::Kind::Long, qint64(1) << 31}, rpc::Errors::Malformed},
        {"Single not exact", QCborArray{rpc::Kind::Single, 0.1}, rpc::Errors::Malformed},
        {"Currency as a float", QCborArray{rpc::Kind::Currency, 1.5}, rpc::Errors::Malformed},
        {"String without text", QCborArray{rpc::Kind::String, 3}, rpc::Errors::Malformed},
        {"Empty with a payload", QCborArray{rpc::Kind::Empty, 0}, rpc::Errors::Malformed},
        {"array items short of bounds", QCborArray{rpc::Kind::Array, twoByTwoBounds, QCborArray{QCborArray{0}}},
         rpc::Errors::Malformed},
        {"three dimensions",
         QCborArray{rpc::Kind::Array, QCborArray{QCborArray{0, 0}, QCborArray{0, 0}, QCborArray{0, 0}},
                    QCborArray{QCborArray{0}}},
         rpc::Errors::Malformed},
        {"huge bounds", QCborArray{rpc::Kind::Array, QCborArray{QCborArray{INT32_MIN, INT32_MAX}}, QCborArray{}},
         rpc::Errors::Malformed},
        {"bad element", QCborArray{rpc::Kind::Array, QCborArray{QCborArray{0, 0}}, QCborArray{QCborArray{99}}},
         rpc::Errors::Malformed},
        {"object of unknown owner", QCborArray{rpc::Kind::Object, reference("nobody", 1)}, rpc::Errors::Malformed},
        {"own object never handed out", QCborArray{rpc::Kind::Object, reference("server", 1)},
         rpc::Errors::UnknownHandle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Side side;
        EXPECT_FALSE(side.codec.decode(c.value).has_value());
        EXPECT_EQ(side.codec.problemCode(), c.code);
        EXPECT_FALSE(side.codec.problem().isEmpty());
    }
}

TEST(VariantCodec, DeepNestingIsRefusedNotRecursedWithoutEnd)
{
    // Every pass wraps the value as the one element of an array with bounds 0..0, so each level is
    // valid by itself and it is the depth of 200 that has to be refused.
    QCborValue value = QCborArray{rpc::Kind::Empty};
    for (int i = 0; i < 200; ++i)
        value = QCborArray{rpc::Kind::Array, QCborArray{QCborArray{0, 0}}, QCborArray{value}};
    Side side;
    EXPECT_FALSE(side.codec.decode(value).has_value());
}

TEST(VariantCodec, CurrencyTravelsAsExactTenThousandths)
{
    Side side;
    // This amount times 10000 is 9223372036854775807, exactly INT64_MAX. A detour through double,
    // with its 53-bit mantissa, would lose the last digits.
    const Variant money(Currency::fromText(QStringLiteral("922337203685477.5807")).value());
    EXPECT_EQ(side.codec.encode(money), QCborValue(QCborArray{rpc::Kind::Currency, qint64(INT64_MAX)}));
}

TEST(ReferenceMapper, ReferencesAreCountedUntilTheProxyIsDropped)
{
    Side side;
    // The peer's object arrives three times: one proxy, three references to give back.
    std::vector<DispatchPtr> received;
    for (int i = 0; i < 3; ++i)
        received.push_back(*side.mapper.fromReference(ObjectReference{ObjectReference::Owner::Client, 4, {}}));
    EXPECT_EQ(received[0], received[2]);
    // The vector still holds the proxy, so nothing may be given back yet; once it is cleared, all
    // three references are reported in one go.
    EXPECT_EQ(side.mapper.takeReceived(4), 0); // still alive
    received.clear();
    EXPECT_EQ(side.mapper.takeReceived(4), 3);

    // Our own object keeps one handle while the peer holds references to it.
    auto own = std::make_shared<Recorder>();
    // Each toReference call counts as one more reference held by the peer. Two calls return the
    // same handle, so the first release leaves it findable and the second removes it.
    const qint64 handle = side.mapper.toReference(own).handle;
    EXPECT_EQ(side.mapper.toReference(own).handle, handle);
    side.mapper.exports().release(handle, 1);
    EXPECT_EQ(side.mapper.exports().find(handle), DispatchPtr(own));
    side.mapper.exports().release(handle, 1);
    EXPECT_EQ(side.mapper.exports().find(handle), nullptr);
}

} // namespace
} // namespace ov::test
