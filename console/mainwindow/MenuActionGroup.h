#pragma once

#include "console/statuslist/MenuItemGroup.h"

#include <QAction>

#include <vector>

namespace ov::console {

// An indexed group of the main window's menu items, item i being action i.
// An index without an action changes nothing.
class MenuActionGroup : public MenuItemGroup {
public:
    explicit MenuActionGroup(std::vector<QAction*> actions) : actions_(std::move(actions)) {}

    QAction* item(int index) const
    {
        return index >= 0 && index < static_cast<int>(actions_.size()) ? actions_[static_cast<std::size_t>(index)]
                                                                        : nullptr;
    }
    int count() const { return static_cast<int>(actions_.size()); }

    bool isChecked(int index) const override { return item(index) && item(index)->isChecked(); }
    void setChecked(int index, bool checked) override
    {
        if (QAction* action = item(index))
            action->setChecked(checked);
    }
    void setEnabled(int index, bool enabled) override
    {
        if (QAction* action = item(index))
            action->setEnabled(enabled);
    }

private:
    std::vector<QAction*> actions_;
};

} // namespace ov::console
