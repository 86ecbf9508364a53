// How many more minutes the money of a session buys under a price list.
#include "server/sessions/OVPriceList.h"

#include "server/sessions/CurrencyArithmetic.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ov {

namespace {

constexpr std::int64_t MinutesPerHour = 60;
constexpr std::int64_t MinutesPerDay = 24 * 60;
constexpr std::int64_t UnreachableBound = 2000000000;

// Minutes counted on the civil clock face, so that a difference of two of
// them counts minute boundaries as the automation DateDiff does.
std::optional<std::int64_t> minuteIndex(const QDate& date, const QTime& time)
{
    if (!date.isValid())
        return std::nullopt;
    return date.toJulianDay() * MinutesPerDay + time.hour() * 60 + time.minute();
}

std::int64_t floorOfDouble(double value)
{
    constexpr double Limit = 9.0e18;
    return static_cast<std::int64_t>(std::floor(std::clamp(value, -Limit, Limit)));
}

} // namespace

std::int32_t OVPriceList::SessionTimeLeft(Currency& Amount, std::int32_t ElapsedTime, std::int16_t LoyaltyProgram,
                                          Currency TotalAmount)
{
    const bool points = LoyaltyProgram != 0;
    switch (plType) {
    case RatePerHour:
        return hourlyTimeLeft(Amount, TotalAmount, points);
    case AmountTimeInterval:
        return intervalTimeLeft(Amount, TotalAmount, ElapsedTime, points);
    case VariableRatePerHour:
        return variableRateTimeLeft(Amount, ElapsedTime, points);
    case VariableAmountPerInterval:
        return repeatedIntervalTimeLeft(Amount, ElapsedTime, points);
    default:
        return 0;
    }
}

// Int(60 * (A - T) / rate); a rate of 0 leaves nothing to count.
std::int32_t OVPriceList::hourlyTimeLeft(Currency Amount, Currency TotalAmount, bool points) const
{
    const Currency rest = Amount - TotalAmount;
    if (points)
        return LoyaltyRate == 0 ? 0 : clampToLong(floorOfDouble(MinutesPerHour * rest.toDouble() / LoyaltyRate));
    const std::optional<Currency> hourly = multiplied(rest, MinutesPerHour);
    const std::optional<std::int64_t> minutes = hourly ? floorQuotient(*hourly, rate) : std::nullopt;
    return minutes ? clampToLong(*minutes) : 0;
}

std::int32_t OVPriceList::variableRateTimeLeft(Currency Amount, std::int32_t minutes, bool points) const
{
    const Currency rateInForce = points ? variableRate(minutes, roundedOrZero(LoyaltyRate), BandValue::LoyaltyAmount)
                                        : variableRate(minutes, rate, BandValue::Amount);
    const std::optional<Currency> hourly = multiplied(Amount, MinutesPerHour);
    const std::optional<std::int64_t> total = hourly ? floorQuotient(*hourly, rateInForce) : std::nullopt;
    return clampToLong(total.value_or(0) - minutes);
}

std::int32_t OVPriceList::intervalTimeLeft(Currency Amount, Currency TotalAmount, std::int32_t minutes, bool points) const
{
    const double divisor = points ? LoyaltyRate : rate.toDouble();
    switch (static_cast<PriceIntervalKind>(IntervalType)) {
    case PriceIntervalKind::Minutes: {
        // A / rate * interval, to the nearest whole minute.
        std::int64_t bought = 0;
        if (points && LoyaltyRate != 0)
            bought = floorOfDouble(roundHalfEven(Amount.toDouble() / LoyaltyRate * timeInterval));
        else if (!points && rate.raw() != 0)
            bought = scaledRounded(Amount, timeInterval, rate.raw()).value_or(Currency()).raw();
        return clampToLong(bought - minutes);
    }
    case PriceIntervalKind::Day:
    case PriceIntervalKind::Month: {
        if (divisor == 0)
            return 0;
        const Currency rest = Amount - TotalAmount;
        const std::int64_t periods = points ? floorOfDouble(rest.toDouble() / LoyaltyRate)
                                            : floorQuotient(rest, rate).value_or(0);
        const QDate endDay = intervalTo_.date();
        const QDate untilDay = static_cast<PriceIntervalKind>(IntervalType) == PriceIntervalKind::Day
            ? endDay.addDays(clampToLong(periods))
            : endDay.addMonths(clampToLong(periods));
        const QDateTime present = clock_->now();
        const auto from = minuteIndex(present.date(), present.time());
        const auto to = minuteIndex(untilDay, intervalTo_.time());
        return from && to ? clampToLong(*to - *from) : 0;
    }
    }
    return 0;
}

// One level of the amount-per-interval walk: the band that the money reaches.
// With money, a band is chosen when it costs at least the running amount; in
// points, when it costs no more.
OVPriceList::TimeLeftStep OVPriceList::selectAffordableBand(Currency amount, std::int32_t minutes, bool points) const
{
    TimeLeftStep step;
    step.running = amount;
    std::int64_t bound = UnreachableBound;
    for (const BandPtr& band : bands_) {
        const Currency price = bandValue(*band, points ? BandValue::LoyaltyAmount : BandValue::Amount);
        const bool reached = points ? price <= step.running : price >= step.running;
        if (reached && band->plTo < bound) {
            bound = band->plTo;
            step.selected = true;
            step.running = price;
            step.result = clampToLong(std::int64_t{band->plTo} - minutes);
        }
    }
    return step;
}

// Money above the longest band's price buys that band again and again. The
// walk is unrolled: levels where no band can be chosen are taken in one
// stride, and it stops when a repetition would not lower the money (a longest
// band of no positive length or price, or a shorter band dearer than it).
std::int32_t OVPriceList::repeatedIntervalTimeLeft(Currency& Amount, std::int32_t minutes, bool points) const
{
    const Longest longest = longestBand(points ? BandValue::LoyaltyAmount : BandValue::Amount);
    const bool canRepeat = longest.length > 0 && longest.price > Currency();

    std::optional<Currency> dearestChoosable;
    for (const BandPtr& band : bands_) {
        const Currency price = bandValue(*band, points ? BandValue::LoyaltyAmount : BandValue::Amount);
        if (band->plTo < UnreachableBound && (!dearestChoosable || price > *dearestChoosable))
            dearestChoosable = price;
    }
    const Currency strideFloor = points || !dearestChoosable ? longest.price : std::max(*dearestChoosable, longest.price);

    Currency levelAmount = Amount;
    TimeLeftStep step = selectAffordableBand(levelAmount, minutes, points);
    Amount = step.running;
    std::int64_t repeated = 0;
    while (canRepeat && step.running > longest.price) {
        if (!step.selected) {
            // Each repetition leaves the money above every band that could be chosen.
            const std::int64_t strides =
                *floorQuotient(step.running - strideFloor - Currency::fromRaw(1), longest.price) + 1;
            if (strides > std::numeric_limits<std::int32_t>::max())
                return std::numeric_limits<std::int32_t>::max();
            repeated += strides * longest.length;
            levelAmount = step.running - multiplied(longest.price, strides).value_or(step.running);
        } else {
            const Currency next = step.running - longest.price;
            if (next >= levelAmount)
                break;
            repeated += longest.length;
            levelAmount = next;
        }
        step = selectAffordableBand(levelAmount, minutes, points);
    }
    return clampToLong(repeated + (step.selected ? step.result : 0));
}

} // namespace ov
