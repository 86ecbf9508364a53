#pragma once

#include "common/automation/Dispatch.h"
#include "console/statuslist/StatusRows.h"

namespace ov::console {

// Reads what the status list shows of the hub's workstations from their
// objects. Every read is a step of its own: a read that fails leaves its value
// Empty, and the row's cell as it was.
namespace WorkstationObjectReader {

// One workstation; its state and kind are read only when the state is wanted.
WorkstationObjectValues read(Dispatch& workstation, bool withState);

} // namespace WorkstationObjectReader

} // namespace ov::console
