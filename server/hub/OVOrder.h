#pragma once

#include "common/automation/Currency.h"
#include "common/automation/MemberTable.h"

#include <QString>

#include <cstdint>

namespace ov {

// A service ordered for a bill and not yet a line of it: ordered from a
// workstation, reported as a print job, or added by the pages. Held in memory
// only, by the hub's order list.
class OVOrder : public Dispatchable<OVOrder> {
public:
    static constexpr std::int16_t Shown = -1;
    static constexpr std::int16_t Hidden = 0;

    static const MemberTable<OVOrder>& members();

    std::int32_t sBillID = 0;
    QString sWsName;
    QString sCustomer;
    QString ServiceId;
    QString sDescription;
    double sQuantity = 0;
    std::int16_t sType = 0;
    QString sUnit;
    double sTax = 0;
    Currency sRate;
    QString sDevice;
    QString ServiceKey;
    std::int16_t ShowInList = Shown;

    // The text the order is indexed by: the bill id followed by the key.
    QString keyText() const { return QString::number(sBillID) + ServiceKey; }
};

} // namespace ov
