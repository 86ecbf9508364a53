#pragma once

#include <QString>

namespace ov::bench {

// The statement that stores a month of bills for the report benchmarks:
// customers c0..c49 on workstations PC0..PC29, times over March 2026 (a
// summer-time change in many zones), money in ten-thousandths.
inline QString monthOfBills(qint64 bills)
{
    using namespace Qt::StringLiterals;
    return uR"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
        INSERT INTO Billing (bCustomer, bWsName, bTime, bAmount, bPayment, bOpen, bIsBill, bShift)
        SELECT 'c' || (i % 50), 'PC' || (i % 30), datetime('2026-03-01', '+' || ((i * 37) % 2678400) || ' seconds'),
               (i % 997) * 125 + 5, (i % 13) * 10000, 0, -1, 1 FROM n;)"_s.arg(bills);
}

} // namespace ov::bench
