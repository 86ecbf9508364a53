#pragma once

#include "common/automation/Dispatch.h"
#include "console/statuslist/WorkstationList.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace ov::console {

// What one evaluation of the workstation commands rests on: the pane the main
// window shows, how many rows are selected, and the state and virtual flag of
// the current row's workstation as the server reports them.
struct AvailabilityInputs {
    std::int32_t activeList = 0;
    std::int16_t selectedCount = 0;
    std::int32_t state = -1;        // -1 when there is no current row or its lookup failed
    std::int16_t virtualFlag = 0;   // -1 virtual; 0 when the lookup failed
};

// Which Workstation menu commands and mirror buttons apply to the selection.
class WorkstationCommandAvailability {
public:
    static constexpr std::int32_t WorkstationStatusPane = 2;

    struct MirrorButton {
        QString key;        // the toolbar button
        QString menuItem;   // the item whose state it takes
    };

    // The 23 commands, in the order of the Workstation menu.
    static const QStringList& menuItems();
    // The five buttons, in the order they take their states.
    static const QList<MirrorButton>& mirrorButtons();
    // What the reset disables: every command but the two Logoff & ones, and three buttons.
    static const QStringList& itemsOffAtReset();
    static const QStringList& buttonsOffAtReset();

    static bool isEnabled(const QString& menuItem, const AvailabilityInputs& inputs);
    // Every command with its state.
    static QHash<QString, bool> evaluate(const AvailabilityInputs& inputs);

    // Reads the inputs live: the state and the virtual flag each through a
    // lookup of its own, the count over every row of the list.
    static AvailabilityInputs read(const DispatchPtr& hub, const WorkstationList& list, std::int32_t activeList);
    static std::int16_t selectedCount(const WorkstationList& list);
};

} // namespace ov::console
