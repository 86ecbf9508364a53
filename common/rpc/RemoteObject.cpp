/*
 * Forwards calls on a server object's proxy to its ObjectClient and tells that client when the
 * proxy dies. Once the client is gone, calls fail with PeerUnavailable and the member list is
 * empty.
 */
#include "common/rpc/RemoteObject.h"

#include "common/rpc/ObjectClient.h"
#include "common/rpc/Protocol.h"

namespace ov::rpc {

RemoteObject::RemoteObject(qint64 handle, const QString& typeName, ObjectClient* client)
    : PeerObject(handle, typeName, client)
{
}

RemoteObject::~RemoteObject()
{
    if (ObjectClient* c = client())
        c->proxyDropped(handle());
}

ObjectClient* RemoteObject::client() const
{
    // The cast holds because the constructor takes only an ObjectClient as the link.
    return static_cast<ObjectClient*>(link());
}

DispatchResult RemoteObject::invoke(const QString& member, CallKind kind, Arguments& args)
{
    if (ObjectClient* c = client())
        return c->call(handle(), member, kind, args);
    return DispatchResult::failure(Errors::PeerUnavailable, QStringLiteral("The server connection is closed"), member);
}

QStringList RemoteObject::memberNames() const
{
    ObjectClient* c = client();
    return c ? c->memberNames(handle()) : QStringList();
}

} // namespace ov::rpc
