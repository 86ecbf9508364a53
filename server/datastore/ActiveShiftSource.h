#pragma once

#include <cstdint>

namespace ov {

// Where the event log takes the current shift id from. The workstation hub
// implements it; until one is attached the log records shift 0.
class ActiveShiftSource {
public:
    virtual ~ActiveShiftSource() = default;
    virtual std::int32_t ActiveShift() const = 0;
};

} // namespace ov
