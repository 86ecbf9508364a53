#pragma once

#include "common/automation/Variant.h"
#include "server/datastore/ColumnKind.h"
#include "server/datastore/StoreError.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

struct sqlite3_stmt;

namespace ov {

// A value as SQLite holds it. Rows keep what they read in this form, so that
// the optimistic check compares exactly what the database returned.
using StoredValue = std::variant<std::monostate, std::int64_t, double, QString, QByteArray>;

namespace StoredValues {

StoredValue read(sqlite3_stmt* statement, int column);
// SQLITE_OK or the engine's error code.
int bind(sqlite3_stmt* statement, int index, const StoredValue& value);

// A Variant in the form a column of the kind keeps it: Null and Empty give
// NULL; a value the kind cannot hold gives nullopt with `error` set.
std::optional<StoredValue> fromVariant(ColumnKind kind, const Variant& value, Failure& error);
// A Variant by its own kind (Currency as ten-thousandths, Date as text,
// Boolean as -1/0); nullopt for objects and arrays, and for a value beyond
// every column's range.
std::optional<StoredValue> fromVariant(const Variant& value);
// The same, with `error` set when it gives nullopt.
std::optional<StoredValue> fromVariant(const Variant& value, Failure& error);

// Whether a date lies in the range a date column holds (the years 100 to 9999).
bool dateInRange(AutomationDate date);
// A value no column holds, whatever its kind: a number that is not finite
// (NaN, an infinity; the engine would store NULL or Inf), or a date outside
// dateInRange.
bool beyondRange(const Variant& value);

// The Variant a read of a column of that kind returns; nullopt with `error`
// set when the stored value does not fit the kind (a 16-bit column holding
// 40000, a date column holding other text).
std::optional<Variant> toVariant(ColumnKind kind, const StoredValue& value, Failure& error);
// For columns whose kind nobody declared: by storage class, whole numbers as
// Long when they fit and Double otherwise.
Variant toVariant(const StoredValue& value);

// A real number rounded half to even to a whole one when it fits 64 bits;
// any other value as it is.
StoredValue wholeNumber(const StoredValue& value);

QString formatDate(AutomationDate date);
std::optional<AutomationDate> parseDate(const QString& text);

} // namespace StoredValues

} // namespace ov
