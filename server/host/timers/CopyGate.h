#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace ov {

// For end-to-end tests: holds a compaction's or a restore's copy on its
// thread, with the live file held and the copy made, until it is opened, so
// that a test sees what the server does while a copy runs. Open unless
// closed; a copy waits at most LongestHoldMs.
// Abandoned (the server stops), it goes on at once.
class CopyGate {
public:
    static constexpr int LongestHoldMs = 120000;

    void close();
    void open();
    // Whether a copy waits at the closed gate.
    bool waiting() const;
    // On the copying thread: waits while the gate is closed and the copy is
    // not abandoned.
    void pass(const std::atomic<bool>& abandoned);

private:
    mutable std::mutex mutex_;
    std::condition_variable opened_;
    bool closed_ = false;
    bool waiting_ = false;
};

} // namespace ov
