#pragma once

#include "common/automation/Expected.h"
#include "server/datastore/StoreError.h"

#include <QString>

namespace ov {

// What a writer's count of changed rows means to its caller.

// A change of one row by its key: no row of that key is a failure.
inline Expected<void> exactlyOne(const Expected<int>& changed, const QString& table = {})
{
    if (!changed)
        return Unexpected(changed.error());
    if (*changed != 1)
        return Unexpected(Failure{StoreErrors::NoCurrentRecord, table, QStringLiteral("No row of that key.")});
    return {};
}

// A change of any number of rows, none included.
inline Expected<void> anyRows(const Expected<int>& changed)
{
    if (!changed)
        return Unexpected(changed.error());
    return {};
}

} // namespace ov
