#include "server/host/pages/ScriptWatchdog.h"

#include <QJSEngine>

namespace ov {

ScriptWatchdog::ScriptWatchdog(QJSEngine& engine) : engine_(engine), thread_([this] { watch(); }) {}

ScriptWatchdog::~ScriptWatchdog()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ScriptWatchdog::arm(std::chrono::milliseconds limit)
{
    {
        std::lock_guard lock(mutex_);
        deadline_ = std::chrono::steady_clock::now() + limit;
        armed_ = true;
        fired_ = false;
    }
    changed_.notify_all();
}

bool ScriptWatchdog::disarm()
{
    std::lock_guard lock(mutex_);
    armed_ = false;
    return fired_;
}

void ScriptWatchdog::watch()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!armed_) {
            changed_.wait(lock);
            continue;
        }
        if (changed_.wait_until(lock, deadline_) == std::cv_status::timeout && armed_
            && std::chrono::steady_clock::now() >= deadline_) {
            // Under the lock: a run that has just disarmed is never interrupted.
            engine_.setInterrupted(true);
            fired_ = true;
            armed_ = false;
        }
    }
}

} // namespace ov
