#pragma once

#include "common/automation/Currency.h"

#include <cstdint>
#include <optional>

namespace ov {

// Exact money arithmetic for the tariffs: products are formed in whole
// ten-thousandths before any division, and the one rounding at the end goes
// half to even. nullopt on overflow or division by zero, where the automation
// arithmetic would have raised an error.

// value * multiplier / divisor, rounded half to even.
std::optional<Currency> scaledRounded(Currency value, std::int64_t multiplier, std::int64_t divisor);
// value * multiplier, exact.
std::optional<Currency> multiplied(Currency value, std::int64_t multiplier);
// Int(numerator / denominator): the largest whole number not above the quotient.
std::optional<std::int64_t> floorQuotient(Currency numerator, Currency denominator);

// A double into currency, 0 when it does not fit (a failed conversion leaves
// the target at its starting value).
Currency roundedOrZero(double value);

// A 64-bit count clamped into the 32-bit range.
std::int32_t clampToLong(std::int64_t value);

} // namespace ov
