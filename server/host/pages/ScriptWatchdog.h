#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class QJSEngine;

namespace ov {

// Stops a script that runs too long: while armed, a thread of its own waits
// for the deadline and then interrupts the engine. The engine stays
// interrupted until the caller resets it after the run.
class ScriptWatchdog {
public:
    explicit ScriptWatchdog(QJSEngine& engine);
    ~ScriptWatchdog();
    ScriptWatchdog(const ScriptWatchdog&) = delete;
    ScriptWatchdog& operator=(const ScriptWatchdog&) = delete;

    void arm(std::chrono::milliseconds limit);
    // Disarms; true when the run was interrupted for its time.
    bool disarm();

private:
    void watch();

    QJSEngine& engine_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::chrono::steady_clock::time_point deadline_;
    bool armed_ = false;
    bool fired_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace ov
