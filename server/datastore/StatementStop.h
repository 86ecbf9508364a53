#pragma once

namespace ov {

// Stops the statements of every connection from another thread: once
// requested, the statement running now and each one started after it end with
// an interruption, until the request is cleared. The page engine's watchdog
// stops a page's database work so when the page passes its limits.
class StatementStop {
public:
    // How many engine steps a statement takes between two looks at the request.
    static constexpr int CheckSteps = 1000;

    static void request();
    static void clear();
    static bool isRequested();
    // The engine's progress callback, installed on every connection.
    static int progress(void* unused);
};

} // namespace ov
