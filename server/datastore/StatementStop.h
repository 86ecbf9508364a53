#pragma once

#include <atomic>

namespace ov {

// Stops the statements a thread runs from another thread: once its stop flag
// is set, the statement running now on that thread and each one started after
// it end with an interruption, until the flag is cleared. Each thread has a
// flag of its own; a Scope points the thread at another flag for a while (a
// page's worker at its watchdog's), so that a page's limits stop its own
// statements and never the server's. A connection's progress callback and,
// on a page's connection, its wait for the write lock look at the flag.
class StatementStop {
public:
    using Flag = std::atomic<bool>;

    // How many engine steps a statement takes between two looks at the flag.
    static constexpr int CheckSteps = 1000;

    // The calling thread's flag.
    static void request();
    static void clear();
    static bool isRequested();

    // While it lives, the calling thread's statements follow `flag`.
    class Scope {
    public:
        explicit Scope(Flag& flag);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Flag* previous_;
    };

private:
    static Flag& current();
};

} // namespace ov
