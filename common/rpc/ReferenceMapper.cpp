/*
 * Translates between objects and the references that cross the wire, using exports_ for local
 * objects and imports_ for proxies of the peer's. Received references are counted while a proxy
 * lives, and takeReceived yields that count once it has died.
 */
#include "common/rpc/ReferenceMapper.h"

namespace ov::rpc {

ReferenceMapper::ReferenceMapper(ObjectReference::Owner localSide, const QObject* link, ProxyFactory makeProxy)
    : localSide_(localSide),
      remoteSide_(localSide == ObjectReference::Owner::Server ? ObjectReference::Owner::Client
                                                              : ObjectReference::Owner::Server),
      link_(link),
      makeProxy_(std::move(makeProxy))
{
}

ObjectReference ReferenceMapper::toReference(const DispatchPtr& object)
{
    // A proxy going back to its owner is the owner's own object again.
    if (const auto* peer = dynamic_cast<const PeerObject*>(object.get()); peer && peer->link() == link_)
        return ObjectReference{remoteSide_, peer->handle(), peer->typeName()};
    // An object already in exports_ is added again, as each send counts one reference.
    return ObjectReference{localSide_, exports_.add(object), object->typeName()};
}

std::optional<DispatchPtr> ReferenceMapper::fromReference(const ObjectReference& reference)
{
    if (reference.owner == localSide_) {
        DispatchPtr local = exports_.find(reference.handle);
        if (!local)
            return std::nullopt;
        return local;
    }
    // A handle seen for the first time gets an entry with an empty weak_ptr, so lock() fails and a
    // proxy is made.
    Imported& entry = imports_[reference.handle];
    std::shared_ptr<PeerObject> proxy = entry.proxy.lock();
    if (!proxy) {
        proxy = makeProxy_(reference.handle, reference.typeName);
        entry = Imported{proxy, 0};
    }
    // Three references to one handle during its proxy's life share that proxy and leave received
    // at 3.
    ++entry.received;
    return DispatchPtr(std::move(proxy));
}

qint64 ReferenceMapper::takeReceived(qint64 handle)
{
    auto it = imports_.find(handle);
    if (it == imports_.end() || !it->second.proxy.expired())
        return 0;
    const qint64 received = it->second.received;
    imports_.erase(it);
    return received;
}

std::size_t ReferenceMapper::liveProxies() const
{
    std::size_t alive = 0;
    for (const auto& [handle, entry] : imports_)
        alive += entry.proxy.expired() ? 0 : 1;
    return alive;
}

void ReferenceMapper::clear()
{
    // Imports go first, so a proxy that dies while exports_ is cleared finds no entry and
    // takeReceived returns 0.
    imports_.clear();
    exports_.clear();
}

} // namespace ov::rpc
