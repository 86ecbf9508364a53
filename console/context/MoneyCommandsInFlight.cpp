#include "console/context/MoneyCommandsInFlight.h"

#include <algorithm>

namespace ov::console {

QString MoneyCommand::line() const
{
    return QStringLiteral("%1: customer %2, amount %3").arg(command, customer, amount);
}

void MoneyCommandsInFlight::add(QObject* owner, Source source)
{
    std::erase_if(entries_, [](const Entry& entry) { return entry.owner.isNull(); });
    entries_.push_back({owner, std::move(source)});
}

QList<MoneyCommand> MoneyCommandsInFlight::pending() const
{
    QList<MoneyCommand> commands;
    for (const Entry& entry : entries_) {
        if (entry.owner.isNull())
            continue;
        if (const std::optional<MoneyCommand> command = entry.source())
            commands.append(*command);
    }
    return commands;
}

} // namespace ov::console
