#pragma once

#include <functional>

namespace ov::console {

// The end of the console process. Ending leaves every event loop, nested ones
// included, and from then on code that returns from a nested loop checks
// isEnding() and returns at once; nothing calls exit() from inside a handler.
class ConsoleEnd {
public:
    static void endProcess(int exitCode = 0);
    static bool isEnding();
    static int exitCode();

    // Tests end "the process" without leaving their own event loop.
    static void setEndAction(std::function<void(int)> action);
    static void reset();
};

} // namespace ov::console
