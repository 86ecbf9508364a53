#include "console/commands/WorkstationCommandDispatch.h"

#include "console/context/ConsoleContext.h"
#include "console/commands/OperatorConfirmation.h"
#include "console/commands/WorkstationCommand.h"
#include "console/commands/WorkstationCommandRunner.h"
#include "console/statuslist/StatusListView.h"

#include <QAction>

namespace ov::console {

WorkstationCommandDispatch::WorkstationCommandDispatch(StatusListView& list, std::function<void()> afterRow,
                                                       std::function<bool()> menusCurrent)
    : list_(list), afterRow_(std::move(afterRow)), menusCurrent_(std::move(menusCurrent))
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
    // A command taken from menus built for other rows than those chosen now
    // runs on none: the menus are built for the rows now, and the operator
    // chooses again.
    if (menusCurrent_ && !menusCurrent_()) {
        if (afterRow_)
            afterRow_();
        return;
    }
    WorkstationCommandRunner runner(list_, consoleContext().serverWorkstations, [] { return confirmedByOperator(); }, afterRow_);
    runner.run(*command);
}

} // namespace ov::console
