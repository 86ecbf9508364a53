#pragma once

#include "console/commands/RowPass.h"

#include <QString>

#include <vector>

namespace ov::console {

// A workstation command of the Workstation menu: whether the operator confirms
// it first, and its passes over the selected rows, each reading the states anew.
struct WorkstationCommand {
    QString menuItem;
    bool confirmed = false;
    std::vector<RowPass> passes;

    // The commands by menu item, in the order of the Workstation menu.
    static const std::vector<WorkstationCommand>& all();
    static const WorkstationCommand* find(const QString& menuItem);
};

} // namespace ov::console
