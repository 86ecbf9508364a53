#pragma once

#include "common/rpc/PeerObject.h"

namespace ov::rpc {

class ObjectClient;

// A client's proxy of a server object: each call is a synchronous request.
class RemoteObject : public PeerObject {
public:
    RemoteObject(qint64 handle, const QString& typeName, ObjectClient* client);
    ~RemoteObject() override;

    DispatchResult invoke(const QString& member, CallKind kind, Arguments& args) override;
    QStringList memberNames() const override;

private:
    ObjectClient* client() const;
};

} // namespace ov::rpc
