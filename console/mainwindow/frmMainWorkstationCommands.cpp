#include "console/mainwindow/frmMain.h"

#include "common/settings/ChangeLang.h"
#include "console/commands/WorkstationCommand.h"
#include "console/commands/WorkstationCommandRunner.h"
#include "console/dialogs/frmMessageBox.h"
#include "console/dialogs/frmNewShift.h"
#include "console/app/ConsoleEnd.h"
#include "console/app/ConsoleGlobals.h"
#include "console/app/ConsoleWindows.h"
#include "console/statuslist/StatusListView.h"

namespace ov::console {
namespace {

using namespace Qt::StringLiterals;

constexpr std::int16_t ConfirmationStyle = 2;

} // namespace

// The list's events and every command of the Workstation and Shifts menus.
void frmMain::connectWorkstationCommands()
{
    connect(list_, &StatusListView::rightButtonPressed, this, &frmMain::lvWsStatusMouseDownRight);
    connect(list_, &StatusListView::clicked, this, &frmMain::lvWsStatusClick);
    connect(list_, &StatusListView::rowClicked, this, &frmMain::lvWsStatusItemClick);
    connect(list_, &StatusListView::focusGained, this, &frmMain::lvWsStatusGotFocus);
    for (const WorkstationCommand& command : WorkstationCommand::all()) {
        if (QAction* item = menuItem(command.menuItem))
            connect(item, &QAction::triggered, this, [this, name = command.menuItem] { runWorkstationCommand(name); });
    }
    connect(menuItem(u"mnuNewShift"_s), &QAction::triggered, this, &frmMain::mnuNewShiftClick);
    connect(menuItem(u"mnuCloseShift"_s), &QAction::triggered, this, &frmMain::mnuCloseShiftClick);
}

// "Are you sure?" in the message box; anything but the operator's OK declines,
// and so does a console that began to end while the box was shown.
bool frmMain::confirmedByOperator()
{
    frmMessageBox& box = ConsoleWindows::messageBox();
    box.ShowForm(u"ShowMessage"_s, ChangeLang::GetText(1025, u"Are you sure?"_s), u"1025"_s, QString(),
                 ConfirmationStyle);
    return !ConsoleEnd::isEnding() && box.OVActionApproved;
}

void frmMain::runWorkstationCommand(const QString& menuItem)
{
    const WorkstationCommand* command = WorkstationCommand::find(menuItem);
    if (!command)
        return;
    WorkstationCommandRunner runner(*list_, gServerWorkstations, [this] { return confirmedByOperator(); },
                                    [this] { lvWsStatusItemClick(); });
    runner.run(*command);
}

// The right-hand pane shows the shift's pages afresh, whatever the dialog's outcome.
void frmMain::mnuNewShiftClick()
{
    ConsoleWindows::newShift().ShowForm(u"NewShift"_s);
    if (ConsoleEnd::isEnding())
        return;
    if (ovBrowser_->isVisible())
        ovBrowser_->reload();
}

// The hub tells this console that the shift closed only once the call has
// returned, so the console always ends here, at once and with success.
void frmMain::mnuCloseShiftClick()
{
    if (!confirmedByOperator())
        return;
    if (gServerWorkstations)
        gServerWorkstations->call(u"closeShiftNow"_s);
    ConsoleEnd::endProcess(0);
}

} // namespace ov::console
