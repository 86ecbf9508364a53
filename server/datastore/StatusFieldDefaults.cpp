#include "server/datastore/StatusFieldDefaults.h"

#include <QString>

namespace ov {

// About eight pixels a letter and room for the header's margins and sort mark,
// in twips at 96 dots per inch (15 a pixel).
const std::array<StatusFieldDefault, StatusFieldDefaults::Count>& StatusFieldDefaults::rows()
{
    static const std::array<StatusFieldDefault, Count> defaults{{
        {"displayworkstationfield", "Workstation", 1800},
        {"displaystatefield", "State", 1700},
        {"displaybillidfield", "BillID", 1100},
        {"displaycustomerfield", "Customer", 1400},
        {"displaylogontimefield", "LogonTime", 1500},
        {"displayelapsedtimefield", "ElapsedTime", 1700},
        {"displaypricelistfield", "PriceList", 1500},
        {"displayamountfield", "Amount", 1200},
        {"displaypaymentfield", "Payment", 1300},
        {"displaycreditfield", "Credit", 1200},
        {"displayactiveappfield", "ActiveApp", 1800},
        {"displayremainingamountfield", "RemainingAmount", 2300},
        {"displayremainingtimefield", "RemainingTime", 2100},
        {"displayawardedpointsfield", "AwardedPoints", 2100},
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
