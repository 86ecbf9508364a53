#pragma once

#include "common/automation/Currency.h"
#include "common/automation/MemberTable.h"

#include <cstdint>

namespace ov {

// One band of a price list.
class OVPriceListDetails : public Dispatchable<OVPriceListDetails> {
public:
    static const MemberTable<OVPriceListDetails>& members();

    std::int32_t From = 0;   // variable hourly rate: applies to spans longer than this
    std::int32_t plTo = 0;   // amount per interval: upper bound of the band in minutes
    std::int32_t Interval = 0;
    Currency Amount;         // hourly rate of the band, or the price of the band
    double LoyaltyPoints = 0;
    double LoyaltyAmount = 0; // price in points, used instead of Amount
};

} // namespace ov
