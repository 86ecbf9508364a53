#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace ov::console {

struct WorkstationRow;

// What the status list shows for a workstation state: the state text and the
// icon index that both the large and the small icon take.
struct WorkstationStateLook {
    QString text;
    int icon = 0;

    // The look of a state for a physical or a virtual workstation; nullopt for
    // a state the list does not show (the row keeps what it had).
    static std::optional<WorkstationStateLook> of(std::int32_t state, bool isVirtual);

    // Writes the state cell at its position and both icons; a state without a
    // look leaves the row as it is.
    static void apply(WorkstationRow& row, std::int32_t state, bool isVirtual, std::int32_t statePosition);
};

} // namespace ov::console
