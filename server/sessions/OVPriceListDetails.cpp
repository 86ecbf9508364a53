/*
 * Makes the fields of a price band reachable by name, through one table that is built on the first
 * call and shared by all bands.
 */
#include "server/sessions/OVPriceListDetails.h"

#include "common/automation/PropertyBinding.h"

namespace ov {

const MemberTable<OVPriceListDetails>& OVPriceListDetails::members()
{
    static const MemberTable<OVPriceListDetails> table = [] {
        using T = OVPriceListDetails;
        MemberTable<T> t(QStringLiteral("OVPriceListDetails"));
        // The names are what callers look up, so renaming a C++ field must leave its string
        // unchanged.
        publicVariable(t, QStringLiteral("From"), &T::From);
        publicVariable(t, QStringLiteral("plTo"), &T::plTo);
        publicVariable(t, QStringLiteral("Interval"), &T::Interval);
        publicVariable(t, QStringLiteral("Amount"), &T::Amount);
        publicVariable(t, QStringLiteral("LoyaltyPoints"), &T::LoyaltyPoints);
        publicVariable(t, QStringLiteral("LoyaltyAmount"), &T::LoyaltyAmount);
        return t;
    }();
    return table;
}

} // namespace ov
