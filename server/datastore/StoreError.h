#pragma once

#include "common/automation/Expected.h"
#include "common/automation/Failure.h"

namespace ov {

// Error numbers of the data store. Engine failures carry the SQLite extended
// result code instead; the numbers below are the ones the layer raises itself,
// chosen as the automation numbers that callers of a recordset already know.
namespace StoreErrors {
constexpr int Overflow = 6;                 // a 16- or 32-bit column holds a larger number
constexpr int TypeMismatch = 13;            // a value that the column's kind cannot hold
constexpr int NoCurrentRecord = 3021;       // BOF or EOF, or the current row was deleted
constexpr int NotAllowedInContext = 3219;   // e.g. a change through a read-only recordset
constexpr int ItemNotFound = 3265;          // no field or parameter of that name
constexpr int ObjectClosed = 3704;          // the recordset or connection is not open
constexpr int NotUpdatable = 3251;          // a computed column, or a row joined from several tables
constexpr int MissingParameterValue = -2147217904; // a statement parameter was given no value
constexpr int RowChanged = -2147217864;     // optimistic check: another writer changed or deleted the row
constexpr int NotADatabase = -2147467259;   // the database file cannot be used
constexpr int ChangeTookTooLong = 3712;     // a page's change held the write lock past its bound and was undone
constexpr int ChangeOutcomeUnknown = 3713;  // the same, stopped where the engine cannot tell whether it was written
constexpr int TransactionRefused = 3714;    // BEGIN, SAVEPOINT, COMMIT, ... on a page's connection
constexpr int PragmaRefused = 3716;         // a pragma that would change locking or what later pages see
constexpr int TriggerRefused = 3720;        // CREATE TRIGGER: it would run inside the server's money writes

// Whether a failure says that the store cannot take writes for now (another
// program holds the write lock, the disk is full or read-only, the file cannot
// be reached, the connection is closed), rather than that the write itself is
// at fault: the same write may succeed later.
bool storeCannotWrite(const Failure& failure);
// Whether a failure says that the database file is damaged or is no database
// ("database disk image is malformed", "file is not a database").
bool fileDamaged(const Failure& failure);
} // namespace StoreErrors

} // namespace ov
