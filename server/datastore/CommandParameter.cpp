/*
 * Exposes one statement parameter to late-bound callers by passing reads and writes of its value
 * to the command it shares, so the object keeps no value of its own.
 */
#include "server/datastore/CommandParameter.h"

namespace ov {

const MemberTable<CommandParameter>& CommandParameter::members()
{
    static const MemberTable<CommandParameter> table = MemberTable<CommandParameter>(QStringLiteral("Parameter"))
        .get(QStringLiteral("Name"), [](CommandParameter& p) { return p.name_; })
        .get(QStringLiteral("Value"), [](CommandParameter& p) { return p.command_->parameterValue(p.name_); })
        .let(QStringLiteral("Value"), [](CommandParameter& p, const Variant& value) -> Expected<void> {
            if (p.command_->setParameter(p.name_, ParameterType::Variant, value))
                return {};
            // The command's refusal goes back as the assignment's own failure.
            return Unexpected(p.command_->lastError());
        })
        .defaultMember(QStringLiteral("Value"));
    return table;
}

} // namespace ov
