#pragma once

#include <QString>

#include <optional>

namespace ov {

// The web administrators of table PrivilegedUsers, as the credentials check reads them.
class PrivilegedUserStore {
public:
    virtual ~PrivilegedUserStore() = default;
    // The stored password of the user's row (empty when the row has none);
    // nothing when there is no such row or it cannot be read.
    virtual std::optional<QString> storedPassword(const QString& user) = 0;
    virtual void replacePassword(const QString& user, const QString& stored) = 0;
};

} // namespace ov
