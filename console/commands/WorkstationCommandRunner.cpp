/*
 * Carries out a command row by row: run() asks the operator, runPass() walks the list once for
 * each pass, and callOn() deals with one workstation. No state is kept between passes, so a later
 * pass sees what an earlier one changed. The list is held by reference and must outlive the
 * runner.
 */
#include "console/commands/WorkstationCommandRunner.h"

namespace ov::console {

WorkstationCommandRunner::WorkstationCommandRunner(const WorkstationList& list, DispatchPtr hub, Confirmation confirm,
                                                   ItemClick itemClick)
    : list_(list), hub_(std::move(hub)), confirm_(std::move(confirm)), itemClick_(std::move(itemClick))
{
}

bool WorkstationCommandRunner::run(const WorkstationCommand& command)
{
    // A command that wants confirmation is also declined when no confirmation callback was given.
    if (command.confirmed && !(confirm_ && confirm_()))
        return false;
    for (const RowPass& pass : command.passes)
        runPass(pass);
    return true;
}

// The rows as they stand now; a row that goes away meanwhile reads as not selected.
void WorkstationCommandRunner::runPass(const RowPass& pass)
{
    // The keys are fixed before the first call, but each row's selection is tested only when its
    // turn comes.
    const QStringList rows = list_.keysInListOrder();
    for (const QString& wsName : rows) {
        if (list_.isSelected(wsName))
            callOn(wsName, pass);
    }
    // Once for the pass, not for each row, and even when no row was called; a two-pass logoff
    // command triggers it twice.
    if (pass.itemClickAfter && itemClick_)
        itemClick_();
}

void WorkstationCommandRunner::callOn(const QString& wsName, const RowPass& pass)
{
    const WorkstationClient workstation = hub_.Item(wsName);
    if (!workstation.exists())
        return;
    // A pass without a test skips this read, so it also reaches a workstation whose state cannot
    // be read.
    if (pass.test != RowPass::StateTest::None) {
        const std::optional<std::int32_t> state = workstation.wsState();
        if (!state || !pass.admits(*state))
            return;
    }
    workstation.runCommand(pass.member, pass.argument);
}

} // namespace ov::console
