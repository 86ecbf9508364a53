#include "common/rpc/Message.h"

#include "common/rpc/Protocol.h"

#include <QCborMap>

namespace ov::rpc {
namespace {

constexpr unsigned AllCallKinds = 15;

bool validKind(qint64 kind)
{
    return kind > 0 && kind <= AllCallKinds;
}

bool hasInteger(const QCborMap& map, QLatin1StringView key)
{
    return map.value(key).isInteger();
}

// Which fields each op must carry, beyond "op".
bool wellFormed(const Message& m, const QCborMap& map)
{
    const bool withId = hasInteger(map, Key::Id);
    const bool withHandle = hasInteger(map, Key::Handle);
    const bool withCall = map.value(Key::Member).isString() && validKind(map.value(Key::Kind).toInteger(-1))
        && map.value(Key::Args).isArray();
    if (m.op == Op::Access)
        return withId && map.value(Key::AccessCode).isString();
    if (m.op == Op::Create)
        return withId && map.value(Key::ProgId).isString();
    if (m.op == Op::Call)
        return withId && withHandle && withCall;
    if (m.op == Op::Members)
        return withId && withHandle;
    if (m.op == Op::Notify)
        return withHandle && withCall;
    if (m.op == Op::Release)
        return withHandle && hasInteger(map, Key::Count);
    if (m.op == Op::Result)
        return withId && map.contains(Key::Value) && map.value(Key::Args).isArray();
    if (m.op == Op::Error)
        return withId && hasInteger(map, Key::Code);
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

Message Message::failure(qint64 id, const DispatchError& error)
{
    Message m;
    m.op = Op::Error;
    m.id = id;
    m.error = error;
    return m;
}

QCborValue Message::toCbor() const
{
    QCborMap map;
    map.insert(Key::Op, op);
    if (op == Op::Release || op == Op::Notify) {
        map.insert(Key::Handle, handle);
    } else {
        map.insert(Key::Id, id);
    }
    if (op == Op::Access)
        map.insert(Key::AccessCode, accessCode);
    if (op == Op::Create)
        map.insert(Key::ProgId, progId);
    if (op == Op::Call || op == Op::Members)
        map.insert(Key::Handle, handle);
    if (op == Op::Call || op == Op::Notify) {
        map.insert(Key::Member, member);
        map.insert(Key::Kind, static_cast<qint64>(kind));
    }
    if (op == Op::Call || op == Op::Notify || op == Op::Result)
        map.insert(Key::Args, args);
    if (op == Op::Result)
        map.insert(Key::Value, value);
    if (op == Op::Release)
        map.insert(Key::Count, count);
    if (op == Op::Error) {
        map.insert(Key::Code, error.code);
        map.insert(Key::Source, error.source);
        map.insert(Key::Description, error.description);
    }
    return map;
}

std::optional<Message> Message::fromCbor(const QCborValue& value, QString* problem)
{
    if (!value.isMap()) {
        *problem = QStringLiteral("A message must be a map");
        return std::nullopt;
    }
    const QCborMap map = value.toMap();
    Message m;
    m.op = map.value(Key::Op).toString();
    if (!wellFormed(m, map)) {
        *problem = QStringLiteral("Malformed or unknown message \"%1\"").arg(m.op);
        return std::nullopt;
    }
    m.id = map.value(Key::Id).toInteger();
    m.handle = map.value(Key::Handle).toInteger();
    m.count = map.value(Key::Count).toInteger();
    m.accessCode = map.value(Key::AccessCode).toString();
    m.progId = map.value(Key::ProgId).toString();
    m.member = map.value(Key::Member).toString();
    m.kind = static_cast<CallKind>(map.value(Key::Kind).toInteger(static_cast<qint64>(CallKind::Method)));
    m.value = map.value(Key::Value);
    m.args = map.value(Key::Args).toArray();
    m.error = DispatchError{static_cast<int>(map.value(Key::Code).toInteger()), map.value(Key::Source).toString(),
                            map.value(Key::Description).toString()};
    return m;
}

} // namespace ov::rpc
