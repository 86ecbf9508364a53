#include "console/commands/WorkstationCommand.h"

namespace ov::console {
namespace {

using namespace Qt::StringLiterals;
using Test = RowPass::StateTest;

constexpr std::int16_t StateOn = -1;
constexpr std::int16_t StateOff = 0;

const RowPass logoffPass{Test::Billing, u"logoffUser"_s, std::nullopt, true};
const RowPass enablePass{Test::Locked, u"Enable"_s, std::nullopt, true};
const RowPass disablePass{Test::Idle, u"Disable"_s, std::nullopt, true};

WorkstationCommand machineCommand(const QString& menuItem, const QString& member, Test test = Test::None)
{
    return {menuItem, true, {RowPass{test, member, std::nullopt, false}}};
}

WorkstationCommand ctrlAltDel(const QString& menuItem, std::int16_t state)
{
    return {menuItem, false, {RowPass{Test::None, u"EnableCtrlAltDel"_s, state, false}}};
}

} // namespace

const std::vector<WorkstationCommand>& WorkstationCommand::all()
{
    static const std::vector<WorkstationCommand> commands = {
        {u"mnuWorkstationLogoffAndEnable"_s, false, {logoffPass, enablePass}},
        {u"mnuWorkstationLogoffAndDisable"_s, false, {logoffPass, disablePass}},
        {u"mnuWorkstationLogoff"_s, false, {logoffPass}},
        {u"mnuWorkstationEnable"_s, false, {enablePass}},
        {u"mnuWorkstationDisable"_s, false, {disablePass}},
        machineCommand(u"mnuCloseActive"_s, u"CloseActiveApp"_s),
        machineCommand(u"mnuWorkstationCleanUp"_s, u"CleanUp"_s),
        machineCommand(u"mnuWorkstationDelMyDocs"_s, u"DeleteMyDocs"_s),
        machineCommand(u"mnuWorkstationDelIECache"_s, u"DeleteIECache"_s),
        machineCommand(u"mnuWorkstationDelIEHistory"_s, u"DeleteIEHistory"_s),
        ctrlAltDel(u"mnuWorkstationEnableCtrlAltDel"_s, StateOn),
        ctrlAltDel(u"mnuWorkstationDisableCtrlAltDel"_s, StateOff),
        machineCommand(u"mnuCloseClient"_s, u"CloseClient"_s, Test::NotBilling),
        machineCommand(u"mnuWorkstationRestart"_s, u"Restart"_s),
        machineCommand(u"mnuWorkstationShutdown"_s, u"ShutDown"_s),
    };
    return commands;
}

const WorkstationCommand* WorkstationCommand::find(const QString& menuItem)
{
    for (const WorkstationCommand& command : all()) {
        if (command.menuItem == menuItem)
            return &command;
    }
    return nullptr;
}

} // namespace ov::console
