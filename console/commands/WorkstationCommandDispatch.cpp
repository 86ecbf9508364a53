#include "console/commands/WorkstationCommandDispatch.h"

#include "console/context/ConsoleContext.h"
#include "console/commands/OperatorConfirmation.h"
#include "console/commands/WorkstationCommand.h"
#include "console/commands/WorkstationCommandRunner.h"
#include "console/statuslist/StatusListView.h"

#include <QAction>

namespace ov::console {

WorkstationCommandDispatch::WorkstationCommandDispatch(StatusListView& list, std::function<void()> afterRow)
    : list_(list), afterRow_(std::move(afterRow))
{
}

void WorkstationCommandDispatch::connectMenu(const std::function<QAction*(const QString&)>& menuItem)
{
    for (const WorkstationCommand& command : WorkstationCommand::all()) {
        if (QAction* item = menuItem(command.menuItem))
            connect(item, &QAction::triggered, this, [this, name = command.menuItem] { run(name); });
    }
}

void WorkstationCommandDispatch::run(const QString& menuItem)
{
    const WorkstationCommand* command = WorkstationCommand::find(menuItem);
    if (!command)
        return;
    WorkstationCommandRunner runner(list_, consoleContext().serverWorkstations, [] { return confirmedByOperator(); }, afterRow_);
    runner.run(*command);
}

} // namespace ov::console
