#pragma once

#include "common/automation/Dispatch.h"

namespace ov::console {

// The object a call answered with; none when it failed or answered with something else.
inline DispatchPtr answeredObject(const DispatchResult& result)
{
    return result.ok() && result.value().isObject() ? result.value().asObject() : DispatchPtr();
}

} // namespace ov::console
