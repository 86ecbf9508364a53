#pragma once

#include "console/pagereaders/PageReader.h"

#include <cstdint>

namespace ov::console {

// Reads a customer ("CustomerRecord", "ovOptions") or a payment form
// ("CustomerAddPayment") from a page.
class ovCustomer : public PageReader<ovCustomer> {
public:
    static const MemberTable<ovCustomer>& members();
    static const ReaderLayout& layout();

    QString CustomerID;
    bool IsVisitor = false;
    QString CustomerGroup;
    std::int32_t billID = 0;
    double Amount = 0;
    std::int16_t CloseBill = 0;
    std::int16_t PrintBill = 0;
};

} // namespace ov::console
