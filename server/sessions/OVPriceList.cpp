/*
 * Prices a span of minutes in money or loyalty points. CurrentAmount and CurrentPoints switch on
 * plType: a flat hourly rate is scaled directly, a variable one first takes the rate of a single
 * band, and an interval tariff adds up repeats of the longest band and the band covering the rest.
 * BandValue selects the column, so one search serves money and points alike. The bands have to be
 * loaded or appended before the band tariffs can use them.
 */
#include "server/sessions/OVPriceList.h"

#include "server/sessions/CurrencyArithmetic.h"
#include "server/sessions/PriceListSource.h"

namespace ov {

namespace {

constexpr std::int64_t MinutesPerHour = 60;
// Band bounds at or above this are never in force (not the largest 32-bit value).
constexpr std::int64_t UnreachableBound = 2000000000;

} // namespace

OVPriceList::OVPriceList(const Clock& clock, std::shared_ptr<PriceListSource> source)
    : clock_(&clock), source_(std::move(source))
{
}

AutomationDate OVPriceList::now() const
{
    return AutomationDate::fromDateTime(clock_->now());
}

// Amount is returned as it stands, while both loyalty columns pass through roundedOrZero to become
// Currency.
Currency OVPriceList::bandValue(const Band& band, BandValue which)
{
    switch (which) {
    case BandValue::Amount:
        return band.Amount;
    case BandValue::LoyaltyAmount:
        return roundedOrZero(band.LoyaltyAmount);
    case BandValue::LoyaltyPoints:
        return roundedOrZero(band.LoyaltyPoints);
    }
    return {};
}

// The band with the largest From below the span wins, the first of equal ones.
Currency OVPriceList::variableRate(std::int32_t minutes, Currency listRate, BandValue which) const
{
    Currency rateInForce = listRate;
    // Starting below zero lets a band with From 0 qualify.
    std::int64_t mark = -1;
    for (const BandPtr& band : bands_) {
        // The comparison with the span is strict. With bands from 0 and 60, a span of 60 minutes
        // still takes the first rate, and 61 minutes take the second for the whole span.
        if (band->From < minutes && band->From > mark) {
            mark = band->From;
            rateInForce = bandValue(*band, which);
        }
    }
    return rateInForce;
}

OVPriceList::Longest OVPriceList::longestBand(BandValue which) const
{
    // Length starts at 0, so bands with a zero or negative plTo are passed over, and length 0
    // tells the caller that nothing can repeat.
    Longest longest;
    for (const BandPtr& band : bands_) {
        if (band->plTo > longest.length) {
            longest.length = band->plTo;
            longest.price = bandValue(*band, which);
        }
    }
    return longest;
}

// The shortest band that covers the span.
OVPriceList::InForce OVPriceList::bandInForce(std::int32_t minutes, BandValue which) const
{
    InForce inForce;
    std::int64_t bound = UnreachableBound;
    for (const BandPtr& band : bands_) {
        // With bands to 30 and 60, a span of 45 takes the 60 band and has 15 minutes left. A span
        // of exactly 30 still fits the 30 band.
        if (band->plTo >= minutes && band->plTo < bound) {
            bound = band->plTo;
            inForce.found = true;
            inForce.price = bandValue(*band, which);
            // The subtraction is done in 64 bits, so it cannot overflow before the clamp.
            inForce.timeLeft = clampToLong(std::int64_t{band->plTo} - minutes);
        }
    }
    return inForce;
}

// Beyond the longest band the table repeats; unrolled so that a long session
// costs no deeper work. A longest band of no positive length cannot repeat:
// the span is then priced by the bands that exist.
Currency OVPriceList::repeatedIntervalPrice(std::int32_t minutes, std::int32_t& TimeLeft, BandValue which,
                                            bool setsTimeLeft) const
{
    const Longest longest = longestBand(which);
    std::int64_t repetitions = 0;
    std::int32_t rest = minutes;
    if (minutes > longest.length && longest.length > 0) {
        // Subtracting 1 keeps an exact multiple inside its last repeat. With a longest band of 60,
        // 120 minutes give 1 repeat and a rest of 60, not 2 and a rest of 0 that would add the
        // shortest band; 150 give 2 and 30.
        repetitions = (std::int64_t{minutes} - 1) / longest.length;
        rest = clampToLong(minutes - repetitions * longest.length);
    }
    const InForce inForce = bandInForce(rest, which);
    // If no band covers the rest, the caller's TimeLeft stays unchanged.
    if (setsTimeLeft && inForce.found)
        TimeLeft = inForce.timeLeft;
    const std::optional<Currency> repeated = multiplied(longest.price, repetitions);
    // A product that yields no value makes the whole price zero.
    if (!repeated)
        return {};
    return *repeated + (inForce.found ? inForce.price : Currency());
}

Currency OVPriceList::CurrentAmount(std::int32_t ElapsedTime, std::int32_t& TimeLeft, std::int16_t LoyaltyProgram,
                                    const QString& LastLogon)
{
    const bool points = LoyaltyProgram != 0;
    switch (plType) {
    case RatePerHour:
        // Hourly tariffs charge by the minute, so no paid time is left over.
        TimeLeft = 0;
        if (points)
            return roundedOrZero(ElapsedTime * LoyaltyRate / MinutesPerHour);
        // A rate of 6.00 over 90 minutes gives 6.00 * 90 / 60 = 9.00.
        return scaledRounded(rate, ElapsedTime, MinutesPerHour).value_or(Currency());
    case AmountTimeInterval:
        return intervalAmount(ElapsedTime, TimeLeft, LoyaltyProgram, LastLogon);
    case VariableRatePerHour: {
        TimeLeft = 0;
        // The chosen rate applies to the entire span; minutes before the band's From are not
        // priced separately.
        const Currency rateInForce = points ? variableRate(ElapsedTime, roundedOrZero(LoyaltyRate), BandValue::LoyaltyAmount)
                                            : variableRate(ElapsedTime, rate, BandValue::Amount);
        return scaledRounded(rateInForce, ElapsedTime, MinutesPerHour).value_or(Currency());
    }
    case VariableAmountPerInterval:
        return repeatedIntervalPrice(ElapsedTime, TimeLeft, points ? BandValue::LoyaltyAmount : BandValue::Amount, true);
    default:
        return {};
    }
}

Currency OVPriceList::CurrentPoints(std::int32_t ElapsedTime, std::int32_t& TimeLeft, const QString& LastLogon)
{
    switch (plType) {
    case RatePerHour:
        return roundedOrZero(ElapsedTime * LoyaltyPoints / MinutesPerHour);
    case AmountTimeInterval:
        return intervalPoints(ElapsedTime, LastLogon);
    case VariableRatePerHour: {
        TimeLeft = 0;
        const Currency rateInForce = variableRate(ElapsedTime, roundedOrZero(LoyaltyPoints), BandValue::LoyaltyPoints);
        return scaledRounded(rateInForce, ElapsedTime, MinutesPerHour).value_or(Currency());
    }
    case VariableAmountPerInterval:
        // Passing false keeps TimeLeft as the caller supplied it.
        return repeatedIntervalPrice(ElapsedTime, TimeLeft, BandValue::LoyaltyPoints, false);
    default:
        return {};
    }
}

void OVPriceList::CreateFromDatabase()
{
    // Emptied before the source is checked, so without a source, or after a failed read, the list
    // has no bands.
    bands_.clear();
    if (!source_)
        return;
    // Name selects the rows, so it must be set before this call.
    const CatalogRead rows = source_->PriceListDetails(Name);
    if (!rows)
        return;
    for (const CatalogRow& row : *rows) {
        // Each row gets its own band, so bands still shared from an earlier load are not altered.
        auto band = std::make_shared<Band>();
        row.readInto(QStringLiteral("pldAmount"), band->Amount);
        row.readInto(QStringLiteral("pldFrom"), band->From);
        row.readInto(QStringLiteral("pldTimeInterval"), band->Interval);
        row.readInto(QStringLiteral("pldTo"), band->plTo);
        row.readInto(QStringLiteral("pldPoints"), band->LoyaltyPoints);
        row.readInto(QStringLiteral("pldPointsAmount"), band->LoyaltyAmount);
        bands_.push_back(std::move(band));
    }
}

} // namespace ov
