#pragma once

#include "console/statuslist/StatusFieldSettings.h"

#include <QString>
#include <QStringList>

namespace ov::test {

// Every column shown, the fields at positions 2 to 14 in the column table's order.
inline console::StatusFieldSettings shownStatusFields()
{
    console::StatusFieldSettings settings;
    std::int32_t position = 1;
    for (const char* id : console::StatusFieldSettings::ids())
        *settings.find(QLatin1String(id)) = {1, position++, 1200.0};
    return settings;
}

// A status document with one Workstation node per entry: name, state, customer, amount.
struct StatusNode {
    const char* name;
    const char* state;
    const char* customer;
    const char* amount;
};

inline QString statusDocument(std::initializer_list<StatusNode> nodes)
{
    QString text = QStringLiteral("<WorkstationsStatus>");
    for (const StatusNode& n : nodes)
        text += QStringLiteral("<Workstation><Name>%1</Name><State>%2</State><Customer>%3</Customer>"
                               "<TotalAmount>%4</TotalAmount><Virtual>0</Virtual></Workstation>")
                    .arg(QLatin1String(n.name), QLatin1String(n.state), QLatin1String(n.customer), QLatin1String(n.amount));
    return text + QStringLiteral("</WorkstationsStatus>");
}

} // namespace ov::test
