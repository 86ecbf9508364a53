#pragma once

namespace ov {

// Marks the calls that come from outside the process (through the local
// socket), so that a member that only the server's own code and its page
// scripts may use can refuse them. In-process callers never set it.
class OutsideCall {
public:
    // True while a call from outside the process runs.
    static bool inProgress() { return active_; }

    // Held around each call that the local socket passes in.
    class Scope {
    public:
        Scope() : previous_(active_) { active_ = true; }
        ~Scope() { active_ = previous_; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        bool previous_;
    };

private:
    // Per thread: a thread that calls in-process is never marked by another's socket call.
    static inline thread_local bool active_ = false;
};

} // namespace ov
