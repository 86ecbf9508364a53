/*
 * Looks up a statement's parameters for late-bound callers. Each lookup asks the command for its
 * names afresh, settles on one of them by position or name, and wraps it with the shared command.
 */
#include "server/datastore/CommandParameters.h"

#include "common/automation/Conversions.h"
#include "server/datastore/CommandParameter.h"

namespace ov {

namespace {

const QString Source = QStringLiteral("Orvane.Parameters");

} // namespace

DispatchResult CommandParameters::item(const Variant& nameOrIndex) const
{
    const QStringList names = command_->parameterNames();
    // A statement without parameters also gives an empty list, so only a set error is reported as
    // the command's failure.
    if (names.isEmpty() && command_->lastError().isSet())
        return DispatchResult::failure(command_->lastError());
    QString found;
    if (nameOrIndex.isNumeric()) {
        const std::optional<std::int32_t> index = toLong(nameOrIndex);
        // With two names, 0 and 1 are valid; 2 or -1 leaves found empty and ends in ItemNotFound.
        if (index && *index >= 0 && *index < names.size())
            found = names[*index];
    } else {
        const QString name = textOf(nameOrIndex);
        for (const QString& each : names)
            if (each.compare(name, Qt::CaseInsensitive) == 0)
                found = each;
    }
    if (found.isEmpty())
        return DispatchResult::failure(StoreErrors::ItemNotFound,
                                       QStringLiteral("Item cannot be found in the collection: the statement has no "
                                                      "parameter '%1'.")
                                           .arg(textOf(nameOrIndex)),
                                       Source);
    // The parameter gets the statement's own spelling, not the caller's, and its shared pointer
    // keeps the command alive.
    return DispatchResult(Variant(DispatchPtr(std::make_shared<CommandParameter>(command_, found))));
}

const MemberTable<CommandParameters>& CommandParameters::members()
{
    static const MemberTable<CommandParameters> table = MemberTable<CommandParameters>(QStringLiteral("Parameters"))
        .get(QStringLiteral("Count"), [](CommandParameters& p) { return std::int32_t(p.command_->parameterNames().size()); })
        .get(QStringLiteral("Item"), [](CommandParameters& p, const Variant& nameOrIndex) { return p.item(nameOrIndex); })
        .defaultMember(QStringLiteral("Item"));
    return table;
}

} // namespace ov
