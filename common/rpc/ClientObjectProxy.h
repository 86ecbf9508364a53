#pragma once

#include "common/rpc/PeerObject.h"

#include <QHash>

namespace ov::rpc {

class ServerConnection;

// The server's view of an object that a client passed to it (a console's
// callback object, a broker). Calls become one-way notifications: the server
// never waits for a client. A property that the server wrote through this
// proxy reads back as written, since the client cannot be asked.
class ClientObjectProxy : public PeerObject {
public:
    ClientObjectProxy(qint64 handle, const QString& typeName, ServerConnection* connection);
    ~ClientObjectProxy() override;

    DispatchResult invoke(const QString& member, CallKind kind, Arguments& args) override;
    QStringList memberNames() const override { return {}; }

private:
    ServerConnection* connection() const;

    QHash<QString, Variant> written_; // by case-folded member name
};

} // namespace ov::rpc
