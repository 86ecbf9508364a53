/*
 * Forwards calls on a client's object as notifications and answers property reads from the values
 * written through it. Success means that the connection accepted the call, not that the client has
 * run it. On destruction the proxy reports its handle as dropped, if the connection still exists.
 */
#include "common/rpc/ClientObjectProxy.h"

#include "common/rpc/Protocol.h"
#include "common/rpc/ServerConnection.h"

namespace ov::rpc {

ClientObjectProxy::ClientObjectProxy(qint64 handle, const QString& typeName, ServerConnection* connection)
    : PeerObject(handle, typeName, connection)
{
}

ClientObjectProxy::~ClientObjectProxy()
{
    if (ServerConnection* c = connection())
        c->proxyDropped(handle());
}

ServerConnection* ClientObjectProxy::connection() const
{
    return static_cast<ServerConnection*>(link());
}

DispatchResult ClientObjectProxy::invoke(const QString& member, CallKind kind, Arguments& args)
{
    const QString key = member.toCaseFolded();
    // A stored value answers at once, and nothing is sent to the client.
    if (overlaps(kind, CallKind::PropertyGet) && written_.contains(key))
        return DispatchResult(written_.value(key));
    if (kind == CallKind::PropertyGet)
        return DispatchResult::failure(DispatchErrors::UnknownMember,
                                       QStringLiteral("A client object's properties cannot be read"), member);

    ServerConnection* c = connection();
    if (!c || !c->notify(handle(), member, kind, args))
        return DispatchResult::failure(Errors::PeerUnavailable, QStringLiteral("The client is not connected"),
                                       member);
    // Stored only after notify succeeds, so a failed write does not read back. The last argument
    // is the value.
    if (overlaps(kind, CallKind::PropertyLet) || overlaps(kind, CallKind::PropertySet))
        written_.insert(key, argumentAt(args, args.empty() ? 0 : args.size() - 1));
    return DispatchResult();
}

} // namespace ov::rpc
