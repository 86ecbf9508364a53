#include "console/mainwindow/frmMain.h"

#include "console/commands/WorkstationCommandAvailability.h"
#include "console/context/ConsoleContext.h"
#include "console/statuslist/StatusListView.h"

#include <QCursor>

namespace ov::console {
namespace {

using namespace Qt::StringLiterals;

void enableElement(QAction* element, bool enabled)
{
    if (element)
        element->setEnabled(enabled);
}

} // namespace

// The state and the virtual flag come from the server at every evaluation,
// never from the cells. The reading waits for the server, and the choice may
// move meanwhile (an evaluation started from the selection's change runs
// before the current row has followed it): the states are taken again until
// they were read for the choice that stands.
void frmMain::UpdateWorkstationMenus()
{
    constexpr int maxReadings = 8;
    AvailabilityInputs inputs;
    for (int reading = 0; reading < maxReadings; ++reading) {
        menusChoice_ = list_->choice();
        inputs = WorkstationCommandAvailability::read(consoleContext().serverWorkstations, *list_, ActiveList);
        if (list_->choice() == menusChoice_)
            break;
    }
    const QHash<QString, bool> states = WorkstationCommandAvailability::evaluate(inputs);
    for (auto it = states.cbegin(); it != states.cend(); ++it)
        enableElement(menuItem(it.key()), it.value());
    for (const auto& button : WorkstationCommandAvailability::mirrorButtons()) {
        if (QAction* item = menuItem(button.menuItem))
            enableElement(toolButton(button.key), item->isEnabled());
    }
}

bool frmMain::menusBuiltForChoice() const
{
    return list_->choice() == menusChoice_;
}

bool frmMain::menusStandForChoice()
{
    if (menusBuiltForChoice())
        return true;
    UpdateWorkstationMenus();
    return false;
}

std::int16_t frmMain::SelectedWorkstationCount() const
{
    return WorkstationCommandAvailability::selectedCount(*list_);
}

void frmMain::DisableWorkstationMenus()
{
    for (const QString& item : WorkstationCommandAvailability::itemsOffAtReset())
        enableElement(menuItem(item), false);
    for (const QString& button : WorkstationCommandAvailability::buttonsOffAtReset())
        enableElement(toolButton(button), false);
}

void frmMain::ResetWorkstationMenus()
{
    DisableWorkstationMenus();
}

// A right-button press marks the menu; the click that follows it pops the menu up, once.
void frmMain::lvWsStatusMouseDownRight()
{
    ShowWorkstationMenu = true;
}

void frmMain::lvWsStatusClick()
{
    if (!ShowWorkstationMenu)
        return;
    ShowWorkstationMenu = false;
    if (QMenu* workstation = menu(u"mnuWorkstation"_s))
        workstation->popup(QCursor::pos());
}

void frmMain::lvWsStatusItemClick()
{
    UpdateWorkstationMenus();
}

void frmMain::lvWsStatusGotFocus()
{
    lvWsStatusItemClick();
    UpdateWorkstationMenus();
}

} // namespace ov::console
