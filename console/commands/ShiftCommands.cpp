/*
 * Opens and closes shifts from the menu and keeps the status bar's shift line in step with the
 * hub. The open flag is shared through the console context: refresh() writes it before showName()
 * reads it, and that order matters because the line's wording depends on the flag.
 */
#include "console/commands/ShiftCommands.h"

#include "common/settings/ChangeLang.h"
#include "console/app/ConsoleEnd.h"
#include "console/context/ConsoleContext.h"
#include "console/app/ConsoleWindows.h"
#include "console/commands/OperatorConfirmation.h"
#include "console/dialogs/frmNewShift.h"
#include "console/hub/HubClient.h"
#include "console/pages/PageView.h"

#include <QAction>
#include <QLabel>

namespace ov::console {

using namespace Qt::StringLiterals;

ShiftCommands::ShiftCommands(PageView& mainPane, QLabel& shiftPanel) : mainPane_(mainPane), shiftPanel_(shiftPanel)
{
}

void ShiftCommands::connectMenu(QAction* newShift, QAction* closeShift)
{
    connect(newShift, &QAction::triggered, this, &ShiftCommands::newShift);
    connect(closeShift, &QAction::triggered, this, &ShiftCommands::closeShift);
}

void ShiftCommands::newShift()
{
    ConsoleWindows::newShift().ShowForm(u"NewShift"_s);
    // The console can begin to end while the dialog is shown; the pane is then left alone.
    if (ConsoleEnd::isEnding())
        return;
    if (mainPane_.isVisible())
        mainPane_.reload();
}

// The hub tells this console that the shift closed only once the call has
// returned, so the console always ends here, at once and with success.
void ShiftCommands::closeShift()
{
    if (!confirmedByOperator())
        return;
    HubClient(consoleContext().serverWorkstations).closeShiftNow();
    ConsoleEnd::endProcess(0);
}

void ShiftCommands::refresh()
{
    const HubClient hub(consoleContext().serverWorkstations);
    // Without a hub both the flag and the shown line keep their last values.
    if (!hub.exists())
        return;
    // A failed read keeps the last known flag, while a failed name read below gives an empty name.
    if (const auto active = hub.isActiveShift())
        consoleContext().shiftActive = *active;
    showName(hub.shiftName().value_or(QString()));
}

void ShiftCommands::showName(const QString& name)
{
    // For the name "day" an open shift shows its label, a colon and "DAY"; with no open shift the
    // name is ignored.
    shiftPanel_.setText(consoleContext().shiftActive ? ChangeLang::GetText(4373, u"Active Shift"_s) + u": "_s + name.toUpper()
                                     : ChangeLang::GetText(216, u"No Active Shift"_s));
}

} // namespace ov::console
