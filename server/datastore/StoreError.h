#pragma once

#include "server/datastore/Expected.h"

#include <QString>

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
} // namespace StoreErrors

// What a failed store operation reports: a number, where it came from and a text.
struct StoreError {
    int code = 0;
    QString source;
    QString description;

    bool isSet() const { return code != 0; }
    void clear() { *this = StoreError{}; }
    // "description (source, code)" for logs and message texts.
    QString toString() const;
};

// What a store operation gives: its value, or the error that stopped it.
template <class T>
using StoreResult = Expected<T, StoreError>;

inline Unexpected<StoreError> storeFailure(StoreError error)
{
    return Unexpected<StoreError>(std::move(error));
}

} // namespace ov
