#pragma once

#include "server/datastore/OVdb.h"
#include "server/host/web/PrivilegedUserStore.h"

namespace ov {

// PrivilegedUsers rows through the database object's PrivilegedUser reader.
class OVdbPrivilegedUsers : public PrivilegedUserStore {
public:
    explicit OVdbPrivilegedUsers(OVdbPtr database) : database_(std::move(database)) {}

    std::optional<QString> storedPassword(const QString& user) override;
    void replacePassword(const QString& user, const QString& stored) override;

private:
    OVdbPtr database_;
};

} // namespace ov
