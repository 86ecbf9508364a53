#pragma once

#include "server/datastore/ReaderRows.h"
#include "server/datastore/StoreError.h"

#include <QString>

namespace ov::hubStatements {

// A change that must touch exactly one row: none is a failure.
inline Expected<void> exactlyOne(const Expected<int>& changed)
{
    if (!changed)
        return Unexpected(changed.error());
    if (*changed != 1)
        return Unexpected(Failure{StoreErrors::NoCurrentRecord, QString(), QStringLiteral("No row of that key.")});
    return {};
}

} // namespace ov::hubStatements
