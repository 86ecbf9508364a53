#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace ov::console {

// One pass over the selected rows: the state a row must be in, and the member
// of its workstation that is called.
struct RowPass {
    enum class StateTest { None, Billing, NotBilling, Locked, Idle };

    StateTest test = StateTest::None;
    QLatin1StringView member;
    std::optional<std::int16_t> argument;   // the one argument, when the member takes one
    bool itemClickAfter = false;            // the availability is evaluated again once the pass is done

    bool admits(std::int32_t state) const;
};

} // namespace ov::console
