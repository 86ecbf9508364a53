#pragma once

#include "common/automation/Variant.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace ov {

// The text of a stored value in the documents the central server pulls, in the
// forms of FormatSettings: Null gives the empty text; flags "True"/"False";
// whole numbers plain; money and other fractions in plain decimal notation
// (never an exponent) with the configured decimal separator, no group
// separators and no trailing zeros (money keeps at most four decimals, other
// numbers 15 significant digits, Single 7); dates in the general date form.
// nullopt for a value that could not be read (Empty) or has no text (objects,
// arrays): its element is left out.
std::optional<QString> exportText(const Variant& value);

// The plain decimal form of a number rounded to `significantDigits`.
QString plainDecimal(double value, int significantDigits);

// A whole number read from a document's text: any number, rounded half to
// even, that fits 32 (or 16) bits; nullopt for anything else, the empty text included.
std::optional<std::int32_t> wholeNumber32(const QString& text);
std::optional<std::int16_t> wholeNumber16(const QString& text);

} // namespace ov
