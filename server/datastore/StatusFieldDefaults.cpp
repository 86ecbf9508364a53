#include "server/datastore/StatusFieldDefaults.h"

#include <QString>

namespace ov {

// About eight pixels a letter and room for the header's margins and sort mark,
// in twips at 96 dots per inch (15 a pixel).
const std::array<StatusFieldDefault, StatusFieldDefaults::Count>& StatusFieldDefaults::rows()
{
    static const std::array<StatusFieldDefault, Count> defaults{{
        {"displayworkstationfield", 1800}, // "Workstation"
        {"displaystatefield", 1700}, // "State"
        {"displaybillidfield", 1100}, // "BillID"
        {"displaycustomerfield", 1400}, // "Customer"
        {"displaylogontimefield", 1500}, // "LogonTime"
        {"displayelapsedtimefield", 1700}, // "ElapsedTime"
        {"displaypricelistfield", 1500}, // "PriceList"
        {"displayamountfield", 1200}, // "Amount"
        {"displaypaymentfield", 1300}, // "Payment"
        {"displaycreditfield", 1200}, // "Credit"
        {"displayactiveappfield", 1800}, // "ActiveApp"
        {"displayremainingamountfield", 2300}, // "RemainingAmount"
        {"displayremainingtimefield", 2100}, // "RemainingTime"
        {"displayawardedpointsfield", 2100}, // "AwardedPoints"
    }};
    return defaults;
}

// The values are the constants above, never outside input.
QStringList StatusFieldDefaults::insertStatements()
{
    QStringList statements;
    int position = 1;
    for (const StatusFieldDefault& row : rows())
        statements << QStringLiteral("INSERT INTO WorkstationStatusFields (wsfName, wsfDisplayed, wsfPosition, wsfWidth) "
                                     "VALUES ('%1', -1, %2, %3)")
                          .arg(QLatin1String(row.id))
                          .arg(position++)
                          .arg(row.widthTwips);
    return statements;
}

} // namespace ov
