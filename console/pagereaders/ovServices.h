#pragma once

#include "console/pagereaders/PageReader.h"

#include <cstdint>

namespace ov::console {

// Reads a service or an order ("ServiceRecord"): the order from the
// marker, the service chosen in the page's list from the page's inputs.
class ovServices : public PageReader<ovServices> {
public:
    static const MemberTable<ovServices>& members();
    static const ReaderLayout& layout();

    std::int32_t billID = 0;
    QString sID;
    std::int16_t sType = 0;
    QString sDescription;
    double sTax = 0;
    double sQuantity = 0;
    double sPrice = 0;
    QString sUnit;
    QString wsName;
    std::int32_t bdID = 0;
    QString Customer;
    Currency PreviousAmount;
    QString soID;
    double soQuantity = 0;
    QString soWsName; // never read from a page
    std::int16_t soType = 0;
    QString soDescription;
    Currency soRate;
    QString soUnit;
    double soTax = 0;
    QString soDevice;
    QString soKey;
    QString sAwardPoints;
};

} // namespace ov::console
