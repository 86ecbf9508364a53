#pragma once

#include <functional>

namespace ov::test {

// The test process's widget application, ready for web views; created on first use.
void useWebApplication();

// Runs a real event loop until the condition holds or the time is up; false on
// time-out. Web views need a loop of their own: processing events by hand starves them.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 15000);

// Lets the event loop run for a while.
void runFor(int ms);

} // namespace ov::test
