#pragma once

#include "common/automation/Variant.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace ov {

// The number at the start of a text, as the Basic Val function reads it:
// leading blanks skipped, "12abc" is 12, "" and "abc" are 0, "-1.5e2x" is -150.
double leadingNumber(const QString& text);

// Strict conversions, as the automation coercions do them: a text must hold a
// whole number; doubles round half to even; out of range or unreadable gives nullopt.
std::optional<double> toDouble(const Variant& value);
std::optional<std::int16_t> toInteger(const Variant& value);
std::optional<std::int32_t> toLong(const Variant& value);
std::optional<Currency> toCurrency(const Variant& value);
std::optional<AutomationDate> toDate(const Variant& value);
// "True"/"False" in any letter case, or any number (non-zero is True).
std::optional<bool> toBoolean(const Variant& value);

// The default text form of a value: Empty and Null give "", Boolean "True" or
// "False", numbers in the shortest form of up to 15 (Single 7) significant
// digits, Currency with at most four decimals, dates in the general date form.
// Objects and arrays have none (nullopt).
std::optional<QString> toText(const Variant& value);
// toText with "" for the values that have no text form.
QString textOf(const Variant& value);

QString formatNumber(double value);          // the default text form of a Double
QString formatGeneralDate(AutomationDate value);
QString formatShortTime(AutomationDate value);
QString formatStandard(double value);        // "#,##0.00" with the configured separators
QString formatCurrency(double value);        // the currency symbol before the Standard form

} // namespace ov
