#pragma once

#include "console/pagereaders/PageReader.h"

#include <cstdint>

namespace ov::console {

// Reads a bill ("ovbill") or one line of a bill ("ovbillservice") from a page.
class ovBill : public PageReader<ovBill> {
public:
    static const MemberTable<ovBill>& members();
    static const ReaderLayout& layout();

    std::int32_t billID = 0;
    QString wsName;
    AutomationDate billCreationTime;
    double Amount = 0;
    double payment = 0;
    double credit = 0;
    QString Customer;
    bool canReopen = false;
    QString Password;
    double AwardedPoints = 0;
    double PointsPayment = 0;
    QString bdServiceID;
    QString bdServiceDescription;
    double bdQuantity = 0;
    double bdAmount = 0; // never read from a page
    std::int32_t bdID = 0;
    Currency bdServiceRate;
    double bdAwardedPoints = 0;
};

} // namespace ov::console
