#pragma once

#include "common/automation/MemberTable.h"
#include "server/datastore/Command.h"

namespace ov {

// One named parameter of a command's statement, for late-bound callers: a
// page puts a text into a statement through it, never into the statement's
// text (cmd.Parameters("lastName").Value = "O'Neil"). The value is bound as it
// comes: a text as text, a number as a number, a date as the stored date text.
class CommandParameter : public Dispatchable<CommandParameter> {
public:
    CommandParameter(CommandPtr command, QString name) : command_(std::move(command)), name_(std::move(name)) {}

    static const MemberTable<CommandParameter>& members();

private:
    CommandPtr command_;
    QString name_; // as the statement spells it
};

} // namespace ov
