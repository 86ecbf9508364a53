#include "server/sessions/CurrencyArithmetic.h"

#include <limits>

namespace ov {

namespace {

using Wide = __int128;

std::optional<Currency> fromWide(Wide raw)
{
    if (raw > std::numeric_limits<std::int64_t>::max() || raw < std::numeric_limits<std::int64_t>::min())
        return std::nullopt;
    return Currency::fromRaw(static_cast<std::int64_t>(raw));
}

Wide floorDivide(Wide numerator, Wide denominator)
{
    Wide quotient = numerator / denominator;
    if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0)))
        --quotient;
    return quotient;
}

} // namespace

std::optional<Currency> scaledRounded(Currency value, std::int64_t multiplier, std::int64_t divisor)
{
    if (divisor == 0)
        return std::nullopt;
    Wide numerator = static_cast<Wide>(value.raw()) * multiplier;
    Wide denominator = divisor;
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    const Wide quotient = floorDivide(numerator, denominator);
    const Wide twiceRest = 2 * (numerator - quotient * denominator);
    const bool roundUp = twiceRest > denominator || (twiceRest == denominator && quotient % 2 != 0);
    return fromWide(roundUp ? quotient + 1 : quotient);
}

std::optional<Currency> multiplied(Currency value, std::int64_t multiplier)
{
    return fromWide(static_cast<Wide>(value.raw()) * multiplier);
}

std::optional<std::int64_t> floorQuotient(Currency numerator, Currency denominator)
{
    if (denominator.raw() == 0)
        return std::nullopt;
    const Wide quotient = floorDivide(numerator.raw(), denominator.raw());
    if (quotient > std::numeric_limits<std::int64_t>::max() || quotient < std::numeric_limits<std::int64_t>::min())
        return std::nullopt;
    return static_cast<std::int64_t>(quotient);
}

Currency roundedOrZero(double value)
{
    return Currency::fromDouble(value).value_or(Currency());
}

std::int32_t clampToLong(std::int64_t value)
{
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

} // namespace ov
