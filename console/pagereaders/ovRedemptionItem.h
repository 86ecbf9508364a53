#pragma once

#include "console/pagereaders/PageReader.h"

#include <cstdint>

namespace ov::console {

// Reads an item bought with loyalty points ("RedemptionItem") and the
// ticket typed into the page for it.
class ovRedemptionItem : public PageReader<ovRedemptionItem> {
public:
    static const MemberTable<ovRedemptionItem>& members();
    static const ReaderLayout& layout();

    QString cID;
    QString sID;
    std::int16_t sType = 0;
    QString sDescription;
    QString sUnit;
    double sTax = 0;
    double sQuantity = 0;
    double sPriceInUnits = 0;
    double sPriceInPoints = 0;
    QString TicketId;
    QString TicketPassword;
    std::int16_t CanChangePassword = 0;
    std::int32_t ExpirationDays = 0;
};

} // namespace ov::console
