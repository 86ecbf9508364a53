#pragma once

#include <functional>

namespace ov::test {

// The test process's Qt application, created on first use; sockets and timers need one.
void useQtApplication();

// Runs the event loop until the condition holds or the time is up; false on time-out.
bool runEventsUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

} // namespace ov::test
