/*
 * Holds the machine commands as a table: menu item, whether to confirm, and the passes to make.
 * WorkstationCommandDispatch connects the menu from all() and looks up the chosen item with
 * find(), and WorkstationCommandRunner carries out the passes. The availability rules are a
 * separate table keyed by the same item names, so a new command needs an entry in both.
 */
#include "console/commands/WorkstationCommand.h"

#include "common/hub/HubMembers.h"

namespace ov::console {
namespace {

using namespace Qt::StringLiterals;
using Test = RowPass::StateTest;
namespace Member = HubMembers::Workstation;

constexpr std::int16_t StateOn = -1;
constexpr std::int16_t StateOff = 0;

// The last field makes the runner call its item-click callback after the pass. Each of the three
// tests the state first, so in a mixed selection only the matching rows are called.
const RowPass logoffPass{Test::Billing, Member::logoffUser, std::nullopt, true};
const RowPass enablePass{Test::Locked, Member::Enable, std::nullopt, true};
const RowPass disablePass{Test::Idle, Member::Disable, std::nullopt, true};

// These commands ask the operator first. With the default test the runner does not read the row's
// state at all.
WorkstationCommand machineCommand(const QString& menuItem, QLatin1StringView member, Test test = Test::None)
{
    return {menuItem, true, {RowPass{test, member, std::nullopt, false}}};
}

// Both items call the same member without confirmation and differ only in the argument.
WorkstationCommand ctrlAltDel(const QString& menuItem, std::int16_t state)
{
    return {menuItem, false, {RowPass{Test::None, Member::EnableCtrlAltDel, state, false}}};
}

} // namespace

const std::vector<WorkstationCommand>& WorkstationCommand::all()
{
    // In the two-pass commands the order counts, since the second pass reads the states again.
    // With A billing and B locked, Logoff and Enable first calls logoffUser on A, then Enable on
    // B, and on A too if it reads as locked by then.
    static const std::vector<WorkstationCommand> commands = {
        {u"mnuWorkstationLogoffAndEnable"_s, false, {logoffPass, enablePass}},
        {u"mnuWorkstationLogoffAndDisable"_s, false, {logoffPass, disablePass}},
        {u"mnuWorkstationLogoff"_s, false, {logoffPass}},
        {u"mnuWorkstationEnable"_s, false, {enablePass}},
        {u"mnuWorkstationDisable"_s, false, {disablePass}},
        machineCommand(u"mnuCloseActive"_s, Member::CloseActiveApp),
        machineCommand(u"mnuWorkstationCleanUp"_s, Member::CleanUp),
        machineCommand(u"mnuWorkstationDelMyDocs"_s, Member::DeleteMyDocs),
        machineCommand(u"mnuWorkstationDelIECache"_s, Member::DeleteIECache),
        machineCommand(u"mnuWorkstationDelIEHistory"_s, Member::DeleteIEHistory),
        ctrlAltDel(u"mnuWorkstationEnableCtrlAltDel"_s, StateOn),
        ctrlAltDel(u"mnuWorkstationDisableCtrlAltDel"_s, StateOff),
        machineCommand(u"mnuCloseClient"_s, Member::CloseClient, Test::NotBilling),
        machineCommand(u"mnuWorkstationRestart"_s, Member::Restart),
        machineCommand(u"mnuWorkstationShutdown"_s, Member::ShutDown),
    };
    return commands;
}

// The pointer leads into the static table and stays valid after the call; an unknown name gives
// null. Names are compared exactly, case included.
const WorkstationCommand* WorkstationCommand::find(const QString& menuItem)
{
    for (const WorkstationCommand& command : all()) {
        if (command.menuItem == menuItem)
            return &command;
    }
    return nullptr;
}

} // namespace ov::console
