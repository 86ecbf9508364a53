#pragma once

#include "server/host/web/PrivilegedUserStore.h"

#include <QMap>

namespace ov::test {

// PrivilegedUsers rows in memory; user names matched without regard to case, as the table's key.
class FakePrivilegedUsers : public PrivilegedUserStore {
public:
    std::optional<QString> storedPassword(const QString& user) override
    {
        ++reads;
        const auto found = rows.constFind(user.toLower());
        if (found == rows.constEnd())
            return std::nullopt;
        return *found;
    }
    void replacePassword(const QString& user, const QString& stored) override { rows[user.toLower()] = stored; }

    QMap<QString, QString> rows; // lower-cased user -> stored password
    int reads = 0;
};

} // namespace ov::test
