/*
 * Connects the list's view-mode and arrange-icons menus, its column headers and its stored layout
 * to the objects that do the work. connectListLayoutCommands has to run first: it builds the
 * layout and command objects that the menu handlers, RestoreListLayout and SaveListLayout then use
 * without a test.
 */
#include "console/mainwindow/frmMain.h"

#include "common/automation/Dispatch.h"
#include "console/context/ConsoleContext.h"
#include "console/app/MainModule.h"
#include "console/hub/HubClient.h"
#include "console/statuslist/ColumnHeaderSort.h"
#include "console/statuslist/StatusListView.h"

namespace ov::console {
namespace {

using namespace Qt::StringLiterals;

constexpr int ViewModeEntries = 4;
// Counts the separator too, so that an entry's index stays equal to the number at the end of its
// menu name.
constexpr int ArrangeEntries = 5;
constexpr int ArrangeSeparator = 3;

// Stores one column's width on the server; a call that fails changes nothing.
void sendFieldWidth(const QString& fieldId, float widthTwips)
{
    HubClient(consoleContext().serverWorkstations).SetlvFieldSettings(fieldId, widthTwips);
}

} // namespace

void frmMain::createListLayout()
{
    std::vector<QAction*> arrangeEntries;
    for (int i = 0; i < ArrangeEntries; ++i)
        arrangeEntries.push_back(menuItem(u"mnuViewArrangeIcons%1"_s.arg(i)));
    viewModeItems_ = std::make_unique<MenuActionGroup>(std::vector<QAction*>(viewModes_.begin(), viewModes_.end()));
    arrangeIconsItems_ = std::make_unique<MenuActionGroup>(std::move(arrangeEntries));
    listLayout_ = std::make_unique<ListLayout>(
        *list_, listSettings_, consoleContext().statusFieldSettings, [] { MainModule::LoadStatusFieldSettings(); }, sendFieldWidth);
    // Comes last, because it is handed the layout and both menu groups, which must exist by then.
    listViewCommands_ =
        std::make_unique<ListViewCommands>(*list_, *listLayout_, *viewModeItems_, *arrangeIconsItems_);
}

void frmMain::connectListLayoutCommands()
{
    // Before the connections, since mnuViewArrangeIcons reads the group built there.
    createListLayout();
    for (int i = 0; i < ViewModeEntries; ++i)
        connect(viewModes_[static_cast<std::size_t>(i)], &QAction::triggered, this,
                [this, i] { listViewCommands_->chooseViewMode(i); });
    for (int i = 0; i < ArrangeEntries; ++i) {
        // Entry 3 is the separator: it keeps its place in the group but has no command.
        if (i == ArrangeSeparator)
            continue;
        connect(mnuViewArrangeIcons(i), &QAction::triggered, this, [this, i] { listViewCommands_->chooseArrangeIcons(i); });
    }
    connect(menu(u"mnuViewArrangeIconsGr"_s), &QMenu::aboutToShow, this,
            [this] { listViewCommands_->arrangeIconsOpening(); });
    connect(list_, &StatusListView::columnClicked, this, &frmMain::ColumnClick);
}

QAction* frmMain::mnuViewArrangeIcons(int index) const
{
    return arrangeIconsItems_->item(index);
}

void frmMain::RestoreListLayout()
{
    listLayout_->restore();
}

void frmMain::SaveListLayout()
{
    listLayout_->save();
}

void frmMain::CheckMenuItem(MenuItemGroup& group, std::int16_t index, std::int16_t lastIndex)
{
    ListViewCommands::CheckMenuItem(group, index, lastIndex);
}

void frmMain::ColumnClick(int column)
{
    // The qualified name picks the free function; unqualified, this method would be found instead.
    // Its result replaces the sort set by Load.
    sort_ = console::ColumnClick(*list_, column);
}

} // namespace ov::console
