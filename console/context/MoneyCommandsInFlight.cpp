/*
 * Keeps one callback per window and asks each on demand, so the list of unanswered money commands
 * reflects the windows' state at that moment.
 */
#include "console/context/MoneyCommandsInFlight.h"

#include <QStringList>

#include <algorithm>

namespace ov::console {

QString MoneyCommand::line() const
{
    QStringList named;
    for (const Value& value : values)
        named.append(value.name + u' ' + value.value);
    return command + QStringLiteral(": ") + named.join(QStringLiteral(", "));
}

void MoneyCommandsInFlight::add(QObject* owner, Source source)
{
    // Entries of destroyed owners are erased only here; pending() is const and has to skip them
    // itself.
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
