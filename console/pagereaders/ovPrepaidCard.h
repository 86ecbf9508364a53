#pragma once

#include "console/pagereaders/PageReader.h"

#include <cstdint>

namespace ov::console {

// Reads a prepaid ticket ("PrepaidCardRecord"): the group's credit from the
// marker, the credit and payment typed into the page.
class ovPrepaidCard : public PageReader<ovPrepaidCard> {
public:
    static const MemberTable<ovPrepaidCard>& members();
    static const ReaderLayout& layout();

    QString cardId;
    QString cardPassword;
    double cardCredit = 0;
    double cardPayment = 0;
    QString cardGroup;
    bool cardVisitor = false;
    bool cardEnabled = false;
    bool cardChangePassword = false;
    double cardGroupCredit = 0;
    std::int32_t ExpirationDays = 0;
    QString CustomerID;
    QString CustomerPassword;
    std::int32_t billID = 0;
};

} // namespace ov::console
