#pragma once

#include "common/automation/MemberTable.h"
#include "server/datastore/Command.h"

namespace ov {

// The named parameters of a command's statement (":lastName" is "lastName"),
// by name (any case) or position from 0, each a CommandParameter.
class CommandParameters : public Dispatchable<CommandParameters> {
public:
    explicit CommandParameters(CommandPtr command) : command_(std::move(command)) {}

    // The parameter, or why there is none: the statement does not compile,
    // or has no parameter of that name or position.
    DispatchResult item(const Variant& nameOrIndex) const;

    static const MemberTable<CommandParameters>& members();

private:
    CommandPtr command_;
};

} // namespace ov
