#pragma once

#include "console/pagereaders/PageReader.h"

#include <cstdint>

namespace ov::console {

// The reader that every console window keeps for its page: the command the
// operator chose and the data of its marker ("ovInstance", or
// "ovPrintInstance" for printing a ticket).
class ovWebBrowser : public PageReader<ovWebBrowser> {
public:
    static const MemberTable<ovWebBrowser>& members();
    static const ReaderLayout& layout();

    QString CustomerID;
    std::int32_t billID = 0;
    QString CustomerGroup;
    double PaymentAmount = 0;
    QString wsName;
    QString ServiceID;
    std::int32_t bdID = 0;
    std::int32_t ExpirationDays = 0;
    QString CustomerPassword;
    double credit = 0;
    double Amount = 0;
    std::int16_t Enabled = 0; // set by the window itself, never by FindSelected
    std::int16_t ChangePassword = 0;
    QString ErrorMsg;
    QString ErrorID;
};

} // namespace ov::console
