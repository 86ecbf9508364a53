// The hub's members for loyalty points.
#include "server/hub/LoyaltyPoints.h"

#include "server/hub/OVWorkstations.h"

namespace ov {

using namespace Qt::StringLiterals;

void LoyaltyPoints::addMembers(MemberTable<OVWorkstations>& table)
{
    table.part<LoyaltyPoints>([](OVWorkstations& hub) { return hub.loyalty(); })
        .method(u"CustomerLoyaltyPayment"_s,
                [](LoyaltyPoints& self, const QString& CustomerID, const QString& ServiceId, std::int16_t sType,
                   const QString& sDescription, const QString& Unit, double Tax, double Quantity,
                   double PriceInPoints, double PriceInUnits, const QString& TicketID, const QString& TicketPassword,
                   std::int16_t CanChangePassword, std::int32_t ExpirationDays, Variant* ErrorCode,
                   Variant* ErrorStatus) {
                    return self.CustomerLoyaltyPayment({CustomerID, ServiceId, sType, sDescription, Unit, Tax,
                                                        Quantity, PriceInPoints, PriceInUnits, TicketID,
                                                        TicketPassword, CanChangePassword, ExpirationDays},
                                                       ErrorCode, ErrorStatus);
                })
        .method(u"CustomerPointsExpired"_s, &LoyaltyPoints::CustomerPointsExpired)
        .method(u"CustomerActivateLoytaltyProgram"_s, &LoyaltyPoints::CustomerActivateLoytaltyProgram)
        .method(u"CustomerLoyaltyMember"_s, &LoyaltyPoints::CustomerLoyaltyMember);
}

} // namespace ov
