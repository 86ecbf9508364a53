#pragma once

#include "common/automation/Variant.h"

#include <QString>

#include <optional>

namespace ov::rpc {

// An object as it crosses the socket: who holds it, and its handle there.
struct ObjectReference {
    enum class Owner { Server, Client };
    Owner owner = Owner::Server;
    qint64 handle = 0;
    QString typeName;
};

// Turns objects into references and back for one connection.
class ObjectMapper {
public:
    virtual ~ObjectMapper() = default;
    virtual ObjectReference toReference(const DispatchPtr& object) = 0;
    // nullopt for a reference to an object of this side that it does not hold.
    virtual std::optional<DispatchPtr> fromReference(const ObjectReference& reference) = 0;
};

} // namespace ov::rpc
