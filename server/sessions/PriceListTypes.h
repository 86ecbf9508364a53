#pragma once

namespace ov {

// Tariff types, as stored in PriceLists.plTerms.
enum PriceListTypes : int {
    RatePerHour = 1,
    AmountTimeInterval = 2,
    VariableRatePerHour = 3,
    VariableAmountPerInterval = 4,
    Script = 5,
};

// IntervalType of an AmountTimeInterval list.
enum class PriceIntervalKind : int {
    Minutes = 0,
    Day = 1,
    Month = 2,
};

// IntervalStartType that makes the day and month fees apply.
inline constexpr int IntervalStartsAtFixedTime = 1;

} // namespace ov
