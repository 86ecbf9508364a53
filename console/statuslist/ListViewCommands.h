#pragma once

#include "console/statuslist/ListLayout.h"
#include "console/statuslist/MenuItemGroup.h"
#include "console/statuslist/StatusListControl.h"

#include <cstdint>

namespace ov::console {

// The View menu's commands over the workstation list: the view mode entries,
// the "Arrange Icons" entries and the opening of that submenu.
class ListViewCommands {
public:
    // The arrange entries: three sorts, a separator, then "Auto Arrange".
    static constexpr int ArrangeByName = 0;
    static constexpr int ArrangeByState = 1;
    static constexpr int ArrangeByLogonTime = 2;
    static constexpr int AutoArrange = 4;
    static constexpr int ArrangementNone = 0;
    static constexpr int ArrangementAutoFromTop = 2;

    ListViewCommands(StatusListControl& list, ListLayout& layout, MenuItemGroup& viewModes,
                     MenuItemGroup& arrangeIcons);

    // Checks item `index` of the group and clears items 0 to lastIndex otherwise;
    // items after lastIndex are left alone.
    static void CheckMenuItem(MenuItemGroup& group, std::int16_t index, std::int16_t lastIndex);

    // View mode entry 0 to 3, also the one already shown: the arrangement goes
    // off, the layout of the view being left is saved, the new view's restored.
    void chooseViewMode(int index);
    // Arrange entry 0, 1, 2 or 4, whose check mark choosing it has already reversed.
    void chooseArrangeIcons(int index);
    // "Auto Arrange" is enabled only while large or small icons are shown.
    void arrangeIconsOpening();

private:
    StatusListControl& list_;
    ListLayout& layout_;
    MenuItemGroup& viewModes_;
    MenuItemGroup& arrangeIcons_;
};

} // namespace ov::console
