#include "console/statuslist/StatusColumns.h"

#include "console/statuslist/StatusFieldSettings.h"

#include <QString>

namespace ov::console {

const std::array<StatusColumn, 13>& statusColumns()
{
    using K = StatusCellKind;
    static const std::array<StatusColumn, 13> columns{{
        {StateFieldId, "State", 4417, 0, "State", K::State},
        {"displaybillidfield", "BillID", 2515, 0, "BillID", K::Text},
        {CustomerFieldId, "Customer", 2091, 0, "Customer", K::Text},
        {LogonTimeFieldId, "LogonTime", 208, 0, "LogonTime", K::LogonTime},
        {ElapsedTimeFieldId, "ElapsedTime", 810, 0, "ElapsedTime", K::ElapsedTime},
        {PriceListFieldId, "PriceList", 2301, 0, "PriceList", K::Text},
        {AmountFieldId, "Amount", 211, 1, "TotalAmount", K::Standard},
        {"displaypaymentfield", "Payment", 2518, 1, "Payment", K::Standard},
        {"displaycreditfield", "Credit", 2080, 1, "Credit", K::Text},
        {ActiveAppFieldId, "ActiveApp", 4416, 0, "ActiveApp", K::Text},
        {RemainingTimeFieldId, "RemainingTime", 406, 1, "RemainingTime", K::RemainingTime},
        {RemainingAmountFieldId, "RemainingAmount", 405, 1, "RemainingAmount", K::RemainingAmount},
        {AwardedPointsFieldId, "AwardedPoints", 2127, 1, "AwardedPoints", K::Standard},
    }};
    return columns;
}

std::int32_t positionOf(const StatusFieldSettings& settings, const char* fieldId)
{
    const StatusFieldSetting* setting = settings.find(QLatin1String(fieldId));
    return setting ? setting->Position : 0;
}

} // namespace ov::console
