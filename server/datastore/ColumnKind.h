#pragma once

#include <QString>

namespace ov {

// How the store keeps a column and which Variant kind a read returns.
enum class ColumnKind {
    Text,      // TEXT COLLATE NOCASE                      -> String
    Long,      // INTEGER, checked to 32 bits when read    -> Long
    Integer,   // INTEGER, checked to 16 bits when read    -> Integer
    Double,    // REAL                                     -> Double
    Currency,  // INTEGER ten-thousandths, never rounded in SQL -> Currency
    Date,      // TEXT "YYYY-MM-DD HH:MM:SS", local time   -> Date
    Flag,      // INTEGER -1 true / 0 false                -> Boolean
};

// The SQLite column type that holds a kind.
const char* storageType(ColumnKind kind);

} // namespace ov
