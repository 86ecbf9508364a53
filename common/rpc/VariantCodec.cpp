/*
 * Converts Variants to and from the tagged CBOR arrays of the protocol. Encoding switches on the
 * type and recurses through arrays; decoding runs from decode through decodeAt, which checks the
 * outer shape and depth, to decodePayload, which checks each kind's payload strictly. Objects go
 * through objects_ in both directions, so coding one can change the connection's reference counts.
 * A failed decode returns nullopt and leaves its reason in problem_ and problemCode_, which the
 * next decode of a value resets.
 */
#include "common/rpc/VariantCodec.h"

#include "common/rpc/CborText.h"
#include "common/rpc/Protocol.h"

#include <QCborMap>

#include <cmath>
#include <limits>

namespace ov::rpc {
namespace {

// Arrays inside arrays: deep enough for any real value, shallow enough for the stack.
constexpr int MaxNesting = 32;
constexpr int MaxDimensions = 2;

QCborArray tagged(int kind)
{
    return QCborArray{kind};
}

QCborArray tagged(int kind, const QCborValue& payload)
{
    return QCborArray{kind, payload};
}

bool inRange(qint64 value, qint64 low, qint64 high)
{
    return value >= low && value <= high;
}

// NaN is let through by name because it never equals itself. Otherwise the value must survive the
// trip through float: 0.5 does, while the double 0.1 comes back as about 0.1000000015 and is
// refused.
bool exactAsSingle(double value)
{
    return std::isnan(value) || static_cast<double>(static_cast<float>(value)) == value;
}

QLatin1StringView ownerName(ObjectReference::Owner owner)
{
    return owner == ObjectReference::Owner::Server ? OwnerName::Server : OwnerName::Client;
}

} // namespace

QCborValue VariantCodec::encode(const Variant& value)
{
    switch (value.type()) {
    case Variant::Type::Empty: return tagged(Kind::Empty);
    case Variant::Type::Null: return tagged(Kind::Null);
    case Variant::Type::Missing: return tagged(Kind::Missing);
    case Variant::Type::Boolean: return tagged(Kind::Boolean, value.asBool());
    case Variant::Type::Integer: return tagged(Kind::Integer, value.asInteger());
    case Variant::Type::Long: return tagged(Kind::Long, value.asLong());
    // Widening to double loses nothing, so the receiver's exactness check accepts the value.
    case Variant::Type::Single: return tagged(Kind::Single, static_cast<double>(value.asSingle()));
    case Variant::Type::Double: return tagged(Kind::Double, value.asDouble());
    case Variant::Type::Currency: return tagged(Kind::Currency, static_cast<qint64>(value.asCurrency().raw()));
    case Variant::Type::Date: return tagged(Kind::Date, value.asDate().serial());
    case Variant::Type::String: return tagged(Kind::String, CborText::sendable(value.asString()));
    case Variant::Type::Object: return encodeObject(value.asObject());
    case Variant::Type::Array: return encodeArray(value.asArray());
    }
    // Reached only if type() returns something outside the cases above.
    return tagged(Kind::Empty);
}

QCborArray VariantCodec::encode(const Arguments& args)
{
    QCborArray out;
    for (const Variant& arg : args)
        out.append(encode(arg));
    return out;
}

QCborValue VariantCodec::encodeArray(const VariantArray& array)
{
    QCborArray bounds;
    // Bounds are written in dimension order and items in the order elements() stores them, so the
    // array is rebuilt without any index arithmetic.
    for (const VariantArray::Bounds& b : array.bounds())
        bounds.append(QCborArray{b.lower, b.upper});
    QCborArray items;
    for (const Variant& item : array.elements())
        items.append(encode(item));
    return QCborArray{Kind::Array, bounds, items};
}

QCborValue VariantCodec::encodeObject(const DispatchPtr& object)
{
    if (!object)
        return tagged(Kind::Object, QCborValue(nullptr));
    // This is not a pure read: for a local object toReference records one more reference held by
    // the peer. Encode a value once per message, or the counts will not match what was sent.
    const ObjectReference ref = objects_.toReference(object);
    QCborMap map;
    map.insert(Key::Owner, ownerName(ref.owner));
    map.insert(Key::Handle, ref.handle);
    map.insert(Key::Type, ref.typeName);
    return tagged(Kind::Object, map);
}

std::optional<Variant> VariantCodec::decode(const QCborValue& value)
{
    problem_.clear();
    problemCode_ = 0;
    return decodeAt(value, 0);
}

std::optional<Arguments> VariantCodec::decode(const QCborArray& values)
{
    Arguments args;
    args.reserve(values.size());
    for (const QCborValue& value : values) {
        std::optional<Variant> arg = decode(value);
        // Stops at the first bad argument, so problem_ still describes it; decoding the next one
        // would have cleared it.
        if (!arg)
            return std::nullopt;
        args.push_back(std::move(*arg));
    }
    return args;
}

std::optional<Variant> VariantCodec::decodeAt(const QCborValue& value, int depth)
{
    // The outermost value has depth 0, so an element at depth 32 is still read and one at depth 33
    // is refused before recursing further.
    if (depth > MaxNesting)
        return fail(QStringLiteral("Arrays nested too deeply"), Errors::Malformed);
    const QCborArray item = value.toArray();
    // toArray gives an empty array for anything else, so item can be taken before the type is
    // tested.
    if (!value.isArray() || item.isEmpty() || !item.at(0).isInteger())
        return fail(QStringLiteral("A value must be an array starting with its kind"), Errors::Malformed);
    std::optional<Variant> decoded = decodePayload(static_cast<int>(item.at(0).toInteger()), item, depth);
    // The general message is used only when nothing more exact was recorded. A bad element inside
    // an array has already set problem_, and that text is kept.
    if (!decoded && problem_.isEmpty())
        return fail(QStringLiteral("Malformed value of kind %1").arg(item.at(0).toInteger()), Errors::Malformed);
    return decoded;
}

std::optional<Variant> VariantCodec::decodePayload(int kind, const QCborArray& item, int depth)
{
    const bool bare = item.size() == 1;
    const bool single = item.size() == 2;
    // For a bare kind this is an undefined value, as at() allows an index past the end; the cases
    // below look at it only when single holds.
    const QCborValue payload = item.at(1);
    switch (kind) {
    case Kind::Empty:
        if (bare) return Variant();
        break;
    case Kind::Null:
        if (bare) return Variant::null();
        break;
    case Kind::Missing:
        if (bare) return Variant::missing();
        break;
    case Kind::Boolean:
        if (single && payload.isBool()) return Variant(payload.toBool());
        break;
    case Kind::Integer:
        // The range is tested on the 64-bit number before narrowing; 40000 would otherwise turn
        // into -25536.
        if (single && payload.isInteger() && inRange(payload.toInteger(), INT16_MIN, INT16_MAX))
            return Variant(static_cast<std::int16_t>(payload.toInteger()));
        break;
    case Kind::Long:
        if (single && payload.isInteger() && inRange(payload.toInteger(), INT32_MIN, INT32_MAX))
            return Variant(static_cast<std::int32_t>(payload.toInteger()));
        break;
    case Kind::Single:
        if (single && payload.isDouble() && exactAsSingle(payload.toDouble()))
            return Variant(static_cast<float>(payload.toDouble()));
        break;
    case Kind::Double:
        // Only a CBOR float is accepted, so an integer 3 sent as a Double is malformed.
        if (single && payload.isDouble()) return Variant(payload.toDouble());
        break;
    case Kind::Currency:
        if (single && payload.isInteger()) return Variant(Currency::fromRaw(payload.toInteger()));
        break;
    case Kind::Date:
        if (single && payload.isDouble()) return Variant(AutomationDate(payload.toDouble()));
        break;
    case Kind::String:
        if (single && payload.isString()) return Variant(CborText::of(payload));
        break;
    case Kind::Object:
        if (single) return decodeObject(payload);
        break;
    case Kind::Array:
        return decodeArray(item, depth);
    default:
        return fail(QStringLiteral("Unknown value kind %1").arg(kind), Errors::Malformed);
    }
    // A known kind with the wrong length or payload type ends here with no problem recorded, and
    // decodeAt supplies the message.
    return std::nullopt;
}

std::optional<Variant> VariantCodec::decodeArray(const QCborArray& item, int depth)
{
    if (item.size() != 3 || !item.at(1).isArray() || !item.at(2).isArray())
        return std::nullopt;
    const QCborArray boundList = item.at(1).toArray();
    const QCborArray items = item.at(2).toArray();
    if (boundList.size() > MaxDimensions)
        return fail(QStringLiteral("An array has at most two dimensions"), Errors::Malformed);

    std::vector<VariantArray::Bounds> bounds;
    // An array without dimensions holds nothing, so its total is 0 and its item list must be
    // empty; starting at 1 would demand one item.
    qint64 total = boundList.isEmpty() ? 0 : 1;
    for (const QCborValue& pair : boundList) {
        const QCborArray b = pair.toArray();
        if (b.size() != 2 || !b.at(0).isInteger() || !b.at(1).isInteger())
            return std::nullopt;
        const qint64 lower = b.at(0).toInteger();
        const qint64 upper = b.at(1).toInteger();
        // Limiting both bounds to 32 bits keeps the subtraction below from overflowing and makes
        // the later casts to int exact.
        if (!inRange(lower, INT32_MIN, INT32_MAX) || !inRange(upper, INT32_MIN, INT32_MAX))
            return std::nullopt;
        // Both bounds are inclusive: 0 to 12 counts 13 and 0 to 3 counts 4, which makes 52 items
        // together. An upper bound below the lower one, such as 0 to -1, counts 0.
        const qint64 count = std::max<qint64>(0, upper - lower + 1);
        // No frame holds that many items; the cap also keeps the product below overflow.
        if (count > MaxFrameSize)
            return fail(QStringLiteral("Array bounds do not match its items"), Errors::Malformed);
        // With at most two dimensions of at most 16777216 each, the product cannot exceed 2 to the
        // 48th power.
        total *= count;
        bounds.push_back({static_cast<int>(lower), static_cast<int>(upper)});
    }
    // Compared before the VariantArray is built, so wide bounds with few items are refused without
    // allocating for them.
    if (total != items.size())
        return fail(QStringLiteral("Array bounds do not match its items"), Errors::Malformed);

    VariantArray array(std::move(bounds));
    std::vector<Variant>& elements = array.elements();
    for (qsizetype i = 0; i < items.size(); ++i) {
        std::optional<Variant> element = decodeAt(items.at(i), depth + 1);
        if (!element)
            return std::nullopt;
        // Elements are assigned by position, which relies on the constructor having sized the
        // vector from the bounds.
        elements[static_cast<std::size_t>(i)] = std::move(*element);
    }
    return Variant(std::move(array));
}

std::optional<Variant> VariantCodec::decodeObject(const QCborValue& reference)
{
    if (reference.isNull())
        return Variant(DispatchPtr());
    const QCborMap map = reference.toMap();
    const QString owner = map.value(Key::Owner).toString();
    const bool knownOwner = owner == OwnerName::Server || owner == OwnerName::Client;
    // toMap gives an empty map for a non-map, so the lookups above do no harm before this test.
    // The type name is not required, being for information only.
    if (!reference.isMap() || !knownOwner || !map.value(Key::Handle).isInteger())
        return std::nullopt;
    ObjectReference ref;
    ref.owner = owner == OwnerName::Server ? ObjectReference::Owner::Server : ObjectReference::Owner::Client;
    ref.handle = map.value(Key::Handle).toInteger();
    ref.typeName = map.value(Key::Type).toString();
    std::optional<DispatchPtr> object = objects_.fromReference(ref);
    // Happens for a reference to this side's own object whose handle is no longer exported. It has
    // its own code so that the caller can tell a stale object from a malformed value.
    if (!object)
        return fail(QStringLiteral("Unknown object handle %1").arg(ref.handle), Errors::UnknownHandle);
    return Variant(std::move(*object));
}

std::nullopt_t VariantCodec::fail(const QString& problem, int code)
{
    // The first problem wins, so an outer level cannot replace the exact reason found deeper down.
    if (problem_.isEmpty()) {
        problem_ = problem;
        problemCode_ = code;
    }
    return std::nullopt;
}

} // namespace ov::rpc

