#include "server/datastore/ReaderRows.h"

#include "server/datastore/StoreError.h"

namespace ov {

namespace {
Failure readFailure(const RecordsetPtr& rs)
{
    if (rs && rs->lastError().isSet())
        return rs->lastError();
    return Failure{StoreErrors::ObjectClosed, QStringLiteral("Recordset"), QStringLiteral("The reader did not run.")};
}
} // namespace

Expected<RecordsetPtr> rowsOf(RecordsetPtr rs)
{
    if (!rs || !rs->isOpen())
        return Unexpected(readFailure(rs));
    // The first look fetches the rows; a fetch that fails leaves the error.
    if (rs->eof() && rs->lastError().isSet())
        return Unexpected(readFailure(rs));
    return rs;
}

Expected<bool> hasRow(const RecordsetPtr& rs)
{
    const Expected<RecordsetPtr> rows = rowsOf(rs);
    if (!rows)
        return Unexpected(rows.error());
    return !(*rows)->eof();
}

} // namespace ov
