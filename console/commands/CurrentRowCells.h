#pragma once

#include "console/statuslist/StatusFieldSettings.h"
#include "console/statuslist/WorkstationList.h"

#include <QString>

#include <cstdint>

namespace ov::console {

// What the bill and logon commands read of the status list's current row:
// its key, whether it is selected, and its bill-number and customer cells
// (hidden columns included). A bill cell that does not convert reads as bill 0.
struct CurrentRowCells {
    QString key;
    bool selected = false;
    std::int32_t billId = 0;
    QString customer;

    static CurrentRowCells of(const WorkstationList& list, const StatusFieldSettings& settings);
};

} // namespace ov::console
