/*
 * Builds the protocol's messages, writes them as a CBOR value or a finished frame, and checks and
 * reads incoming ones. Both forms come from one field list, writeFields(), run against different
 * sinks that fill a map, count pairs or append bytes, so they carry the same fields in the same
 * order. Reading goes through MessageFields to fromFields(), which checks integer ranges and the
 * fields that the op needs before it copies the rest.
 */
#include "common/rpc/Message.h"

#include "common/rpc/CborBytes.h"
#include "common/rpc/FrameLimits.h"
#include "common/rpc/MessageFields.h"
#include "common/rpc/Protocol.h"

#include <QCborMap>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <limits>

namespace ov::rpc {
namespace {

using Field = MessageFields::Field;

constexpr qint64 AllCallKinds = 15;
constexpr qsizetype SmallFrameBytes = 256;

// The range of each field that holds an integer. A field given as anything
// else (a float however whole or large, a text) makes the message malformed:
// it is never converted, so no value can stand for another or overflow.
struct IntegerField {
    Field field;
    qint64 lowest;
    qint64 highest;
};

// A code is held to the range of int because fromFields() narrows it to one: 2147483648 is refused
// here instead of wrapping. Sent starts at 1 since writeFields() leaves the field out when there
// is no time to give.
constexpr std::array<IntegerField, 6> IntegerFields = {{
    {Field::Id, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()},
    {Field::Handle, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()},
    {Field::Count, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()},
    {Field::Kind, 1, AllCallKinds},
    {Field::Code, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()},
    {Field::Sent, 1, std::numeric_limits<qint64>::max()},
}};

bool integerIn(const QCborValue& value, const IntegerField& range)
{
    // The type test has to come first: toInteger() converts a double, so 3.7 would otherwise pass
    // as kind 3.
    return value.isInteger() && value.toInteger() >= range.lowest && value.toInteger() <= range.highest;
}

// Whether every integer field that the message carries, used by its op or not, holds one in range.
bool integersInRange(const MessageFields& map)
{
    return std::all_of(IntegerFields.begin(), IntegerFields.end(), [&](const IntegerField& range) {
        return !map.contains(range.field) || integerIn(map.value(range.field), range);
    });
}

bool hasInteger(const MessageFields& map, Field field)
{
    return map.value(field).isInteger();
}

// The field's integer; `fallback` when it holds none.
qint64 integer(const MessageFields& map, Field field, qint64 fallback = 0)
{
    return hasInteger(map, field) ? map.value(field).toInteger() : fallback;
}

// Which fields each op must carry, beyond "op".
bool wellFormed(const Message& m, const MessageFields& map)
{
    const bool withId = hasInteger(map, Field::Id);
    const bool withHandle = hasInteger(map, Field::Handle);
    // Call and Notify share these three; an empty args array will do, a missing one will not.
    const bool withCall = map.isText(Field::Member) && hasInteger(map, Field::Kind) && map.value(Field::Args).isArray();
    if (m.op == Op::Access)
        return withId && map.isText(Field::AccessCode);
    if (m.op == Op::Create)
        return withId && map.isText(Field::ProgId);
    if (m.op == Op::Call)
        return withId && withHandle && withCall;
    if (m.op == Op::Members)
        return withId && withHandle;
    if (m.op == Op::Notify)
        return withHandle && withCall;
    if (m.op == Op::Release)
        return withHandle && hasInteger(map, Field::Count);
    // Presence is tested for the value, not its type, since a result may be of any type.
    if (m.op == Op::Result)
        return withId && map.contains(Field::Value) && map.value(Field::Args).isArray();
    if (m.op == Op::Error)
        return withId && hasInteger(map, Field::Code);
    return false;
}

} // namespace

Message Message::access(qint64 id, const QString& accessCode)
{
    Message m;
    m.op = Op::Access;
    m.id = id;
    m.accessCode = accessCode;
    return m;
}

Message Message::create(qint64 id, const QString& progId)
{
    Message m;
    m.op = Op::Create;
    m.id = id;
    m.progId = progId;
    return m;
}

Message Message::call(qint64 id, qint64 handle, const QString& member, CallKind kind, QCborArray args)
{
    Message m;
    m.op = Op::Call;
    m.id = id;
    m.handle = handle;
    m.member = member;
    m.kind = kind;
    m.args = std::move(args);
    return m;
}

Message Message::members(qint64 id, qint64 handle)
{
    Message m;
    m.op = Op::Members;
    m.id = id;
    m.handle = handle;
    return m;
}

Message Message::notify(qint64 handle, const QString& member, CallKind kind, QCborArray args)
{
    // The id 0 only fills call()'s parameter: for a Notify, writeFields() writes the handle in
    // place of an id.
    Message m = call(0, handle, member, kind, std::move(args));
    m.op = Op::Notify;
    return m;
}

Message Message::release(qint64 handle, qint64 count)
{
    Message m;
    m.op = Op::Release;
    m.handle = handle;
    m.count = count;
    return m;
}

Message Message::result(qint64 id, QCborValue value, QCborArray args)
{
    Message m;
    m.op = Op::Result;
    m.id = id;
    m.value = std::move(value);
    m.args = std::move(args);
    return m;
}

Message Message::failure(qint64 id, const Failure& error)
{
    Message m;
    m.op = Op::Error;
    m.id = id;
    m.error = error;
    return m;
}

// Every field of the message in wire order, handed to `sink`; the one list
// that both the value and the frame are written from.
template <class Sink>
void Message::writeFields(Sink& sink) const
{
    // For a frame this runs twice, to count the pairs and then to write them, so the conditions
    // may depend only on the message; otherwise the map head would state a wrong count. A key may
    // come up only once per op: a map would replace the repeated one where the byte form would
    // write it twice.
    sink.field(Key::Op, op);
    if (op == Op::Release || op == Op::Notify)
        sink.field(Key::Handle, handle);
    else
        sink.field(Key::Id, id);
    if (op == Op::Access)
        sink.field(Key::AccessCode, accessCode);
    if (op == Op::Create)
        sink.field(Key::ProgId, progId);
    if (op == Op::Call || op == Op::Members)
        sink.field(Key::Handle, handle);
    if (op == Op::Call || op == Op::Notify) {
        sink.field(Key::Member, member);
        sink.field(Key::Kind, static_cast<qint64>(kind));
    }
    if (op == Op::Call || op == Op::Notify || op == Op::Result)
        sink.field(Key::Args, args);
    if (op == Op::Result)
        sink.field(Key::Value, value);
    if (op == Op::Release)
        sink.field(Key::Count, count);
    if (op == Op::Error) {
        sink.field(Key::Code, static_cast<qint64>(error.code));
        sink.field(Key::Source, error.source);
        sink.field(Key::Description, error.description);
    }
    // A time of 0 is left out, not written as 0, which integersInRange() would refuse at the
    // reader.
    if ((op == Op::Create || op == Op::Call) && sentMs > 0)
        sink.field(Key::Sent, sentMs);
}

namespace {

// QCborMap keeps insertion order, so the value encodes its fields in the order of writeFields().
struct MapSink {
    QCborMap map;
    template <class T>
    void field(QLatin1StringView key, const T& value) { map.insert(key, value); }
};

// A definite-length map states its number of pairs ahead of them, hence a counting pass before the
// bytes.
struct CountSink {
    qint64 pairs = 0;
    template <class T>
    void field(QLatin1StringView, const T&) { ++pairs; }
};

// The overload picks the encoding by C++ type, with kind and code cast to qint64 beforehand.
struct BytesSink {
    CborBytes out;
    void field(QLatin1StringView key, const QString& value) { out.text(key); out.text(value); }
    void field(QLatin1StringView key, qint64 value) { out.text(key); out.integer(value); }
    void field(QLatin1StringView key, const QCborArray& value) { out.text(key); out.array(value); }
    void field(QLatin1StringView key, const QCborValue& value) { out.text(key); out.value(value); }
};

} // namespace

QCborValue Message::toCbor() const
{
    MapSink sink;
    writeFields(sink);
    return sink.map;
}

// Leaves room for the length, appends the body behind it and fills in the length last, once the
// size is known. A body over a limit gives an empty array, never a partial frame, so callers must
// check for that.
QByteArray Message::toFrame() const
{
    CountSink count;
    writeFields(count);
    QByteArray frame(FrameHeaderSize, Qt::Uninitialized);
    frame.reserve(SmallFrameBytes); // a small call or answer is written without growing
    BytesSink sink{CborBytes(frame)};
    sink.out.mapHead(count.pairs);
    writeFields(sink);
    const qsizetype bodySize = frame.size() - FrameHeaderSize;
    if (bodySize > MaxFrameSize)
        return {};
    // Counting from the values comes first, as violation() needs a copy of the body. Both args and
    // value are passed for every op: at their defaults they count one item each, like the scalars
    // they stand in for. A Release has 3 pairs, so 1 + 2 * 3 - 2 = 5, and the two visits make 7:
    // the map, three keys, three values.
    if (!FrameLimits::certainlyWithinMap(count.pairs, {QCborValue(args), value}, bodySize)
        && !FrameLimits::violation(frame.sliced(FrameHeaderSize)).isEmpty())
        return {};
    // A body of 300 bytes gets the header 00 00 01 2c.
    qToBigEndian(static_cast<quint32>(bodySize), frame.data());
    return frame;
}

qint64 Message::idOf(const QCborValue& frame)
{
    // toMap() on anything but a map gives an empty one, so such a frame also ends up with 0.
    const QCborValue id = frame.toMap().value(Key::Id);
    return id.isInteger() ? id.toInteger() : 0;
}

std::optional<Message> Message::fromCbor(const QCborValue& value, QString* problem)
{
    // On failure `problem` is written without a null test, so callers must pass a string.
    if (!value.isMap()) {
        *problem = QStringLiteral("A message must be a map");
        return std::nullopt;
    }
    return fromFields(MessageFields::fromMap(value.toMap()), problem);
}

std::optional<Message> Message::fromFields(const MessageFields& map, QString* problem)
{
    Message m;
    m.op = map.text(Field::Op);
    if (!integersInRange(map) || !wellFormed(m, map)) {
        *problem = QStringLiteral("Malformed or unknown message \"%1\"").arg(m.op);
        return std::nullopt;
    }
    // The range check has passed, so narrowing the code below loses nothing. An absent integer
    // becomes 0, or Method for kind.
    m.id = integer(map, Field::Id);
    m.handle = integer(map, Field::Handle);
    m.count = integer(map, Field::Count);
    m.accessCode = map.text(Field::AccessCode);
    m.progId = map.text(Field::ProgId);
    m.member = map.text(Field::Member);
    m.kind = static_cast<CallKind>(integer(map, Field::Kind, static_cast<qint64>(CallKind::Method)));
    m.value = map.value(Field::Value);
    m.args = map.value(Field::Args).toArray();
    m.error = Failure{static_cast<int>(integer(map, Field::Code)), map.text(Field::Source), map.text(Field::Description)};
    m.sentMs = integer(map, Field::Sent);
    return m;
}

} // namespace ov::rpc
