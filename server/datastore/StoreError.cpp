#include "server/datastore/StoreError.h"

#include <sqlite3.h>

namespace ov::StoreErrors {

bool storeCannotWrite(const Failure& failure)
{
    if (failure.code == ObjectClosed)
        return true;
    if (failure.code <= 0 || failure.code > 0xffff)
        return false;
    switch (failure.code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
        return true;
    case SQLITE_LOCKED:
    case SQLITE_FULL:
        // The layer's own Overflow and TypeMismatch carry the same numbers; the
        // engine's text tells them apart.
        return failure.code > 0xff || failure.description == QString::fromUtf8(sqlite3_errstr(failure.code));
    default:
        return false;
    }
}

bool fileDamaged(const Failure& failure)
{
    if (failure.code <= 0 || failure.code > 0xffff)
        return false;
    const int primary = failure.code & 0xff;
    return (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
           && (failure.code > 0xff || failure.description == QString::fromUtf8(sqlite3_errstr(failure.code)));
}

} // namespace ov::StoreErrors
