#pragma once

#include "common/rpc/HandleTable.h"
#include "common/rpc/ObjectMapper.h"
#include "common/rpc/PeerObject.h"

#include <functional>
#include <memory>
#include <unordered_map>

namespace ov::rpc {

// The objects of one connection on one side: local objects handed to the peer
// (by handle, counted) and proxies of the peer's objects (one per handle while
// alive, counting the references received so that a release can return them).
class ReferenceMapper : public ObjectMapper {
public:
    using ProxyFactory = std::function<std::shared_ptr<PeerObject>(qint64 handle, const QString& typeName)>;

    ReferenceMapper(ObjectReference::Owner localSide, const QObject* link, ProxyFactory makeProxy);

    ObjectReference toReference(const DispatchPtr& object) override;
    std::optional<DispatchPtr> fromReference(const ObjectReference& reference) override;

    // The count of references received for a proxy that has just been dropped.
    qint64 takeReceived(qint64 handle);

    HandleTable& exports() { return exports_; }
    const HandleTable& exports() const { return exports_; }
    std::size_t liveProxies() const;
    void clear();

private:
    struct Imported {
        std::weak_ptr<PeerObject> proxy;
        qint64 received = 0;
    };

    ObjectReference::Owner localSide_;
    ObjectReference::Owner remoteSide_;
    const QObject* link_;
    ProxyFactory makeProxy_;
    HandleTable exports_;
    std::unordered_map<qint64, Imported> imports_;
};

} // namespace ov::rpc
