#include "console/statuslist/ListViewCommands.h"

#include <array>

namespace ov::console {
namespace {

constexpr std::int16_t LastViewMode = 3;
constexpr std::int16_t LastSortEntry = 2;
constexpr int LargeIcons = 0;
constexpr int SmallIcons = 1;
// The sort key of each sort entry: the label, the column at position 2, at position 5.
constexpr std::array<int, 3> sortKeyOfEntry = {0, 1, 4};

} // namespace

ListViewCommands::ListViewCommands(StatusListControl& list, ListLayout& layout, MenuItemGroup& viewModes,
                                   MenuItemGroup& arrangeIcons)
    : list_(list), layout_(layout), viewModes_(viewModes), arrangeIcons_(arrangeIcons)
{
}

void ListViewCommands::CheckMenuItem(MenuItemGroup& group, std::int16_t index, std::int16_t lastIndex)
{
    for (int i = 0; i <= lastIndex; ++i)
        group.setChecked(i, i == index);
}

void ListViewCommands::chooseViewMode(int index)
{
    if (index < 0 || index > LastViewMode)
        return;
    list_.setArrangement(ArrangementNone);
    arrangeIcons_.setChecked(AutoArrange, false);
    layout_.save();
    list_.setViewMode(index);
    CheckMenuItem(viewModes_, static_cast<std::int16_t>(index), LastViewMode);
    layout_.restore();
}

void ListViewCommands::chooseArrangeIcons(int index)
{
    const bool sortEntry = index >= ArrangeByName && index <= ArrangeByLogonTime;
    if (!sortEntry && index != AutoArrange)
        return;
    if (!arrangeIcons_.isChecked(index)) {
        if (index == AutoArrange)
            list_.setArrangement(ArrangementNone);
        return;
    }
    if (sortEntry) {
        list_.setSortOrder(0);
        list_.setSortKey(sortKeyOfEntry[static_cast<std::size_t>(index)]);
        list_.setSorted(true);
    } else {
        list_.setArrangement(ArrangementAutoFromTop);
    }
    CheckMenuItem(arrangeIcons_, static_cast<std::int16_t>(index), LastSortEntry);
}

void ListViewCommands::arrangeIconsOpening()
{
    arrangeIcons_.setEnabled(AutoArrange, viewModes_.isChecked(LargeIcons) || viewModes_.isChecked(SmallIcons));
}

} // namespace ov::console
