#pragma once

#include "common/automation/Dispatch.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace ov::console {

// A workstation of the server's hub, looked up afresh by name before every
// read or command. A hub that fails, or answers with no object, gives none.
class WorkstationLookup {
public:
    static DispatchPtr item(const DispatchPtr& hub, const QString& wsName);
    // wsState as a 32-bit number; nothing when the read fails or does not convert.
    static std::optional<std::int32_t> state(const DispatchPtr& workstation);
    // wsVirtual as a 16-bit number; nothing when the read fails or does not convert.
    static std::optional<std::int16_t> virtualFlag(const DispatchPtr& workstation);
};

} // namespace ov::console
