#include "server/host/pages/engine/ScriptWatchdog.h"

#include "server/datastore/StatementStop.h"
#include "server/host/pages/engine/PageMemory.h"
#include "server/host/pages/engine/ResidentMemory.h"
#include "server/host/pages/engine/RunningPages.h"

#include <QJSEngine>

#include <algorithm>

namespace ov {

ScriptWatchdog::ScriptWatchdog(QJSEngine& engine, StatementStop::Flag& statements)
    : engine_(engine), statements_(statements), thread_([this] { watch(); }) {}

ScriptWatchdog::~ScriptWatchdog()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ScriptWatchdog::arm(std::chrono::milliseconds limit, std::size_t memoryLimit, const PageMemory* page,
                         const RunningPages* running)
{
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        deadline_ = std::chrono::steady_clock::now() + limit;
        memoryLimit_ = memoryLimit;
        page_ = page;
        running_ = page ? running : nullptr;
        growth_ = 0;
        stop_ = Stop::None;
        collectionAsked_ = false;
        looksSeen_ = page ? page->looks() : 0;
        lastCallSeen_ = deadline_ - limit;
        calling_ = false;
        armed_ = true;
        ++run_;
        wake = parked_;
    }
    // A watcher between two looks sees the new run at its next look: waking
    // it for every short page would cost each request a thread switch.
    if (wake)
        changed_.notify_all();
}

ScriptWatchdog::Stop ScriptWatchdog::stopped() const
{
    std::lock_guard lock(mutex_);
    return stop_;
}

ScriptWatchdog::Stop ScriptWatchdog::disarm()
{
    std::lock_guard lock(mutex_);
    armed_ = false;
    page_ = nullptr;
    running_ = nullptr;
    return stop_;
}

std::size_t ScriptWatchdog::lastGrowth() const
{
    std::lock_guard lock(mutex_);
    return growth_;
}

void ScriptWatchdog::clearStop()
{
    engine_.setInterrupted(false);
    statements_.store(false);
}

void ScriptWatchdog::watch()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!armed_) {
            parked_ = true;
            changed_.wait(lock);
            parked_ = false;
            continue;
        }
        check(lock);
    }
}

void ScriptWatchdog::check(std::unique_lock<std::mutex>& lock)
{
    const std::size_t resident = ResidentMemory::bytes();
    if (seenRun_ != run_) {
        seenRun_ = run_;
        baseline_ = resident;
        besideAtStart_ = besides();
    }
    const std::size_t grown = resident > baseline_ ? resident - baseline_ : 0;
    growth_ = std::max(growth_, grown);
    const auto now = std::chrono::steady_clock::now();
    // Under the lock: a run that has just disarmed is never interrupted.
    if (page_) {
        const std::uint64_t looks = page_->looks();
        if (looks != looksSeen_)
            lastCallSeen_ = std::chrono::steady_clock::now();
        calling_ = looks > 0 && std::chrono::steady_clock::now() - lastCallSeen_ < CollectionWait;
        looksSeen_ = looks;
    }
    const std::size_t load = memoryLimit_ > 0 ? charged(grown) : 0;
    if (load <= memoryLimit_)
        collectionAsked_ = false;
    if (now >= deadline_)
        fire(Stop::Time);
    else if (memoryLimit_ > 0 && load > memoryLimit_ && overAfterCollection(load, now))
        fire(Stop::Memory);
    else
        changed_.wait_until(lock, std::min(deadline_, now + PollInterval));
}

bool ScriptWatchdog::overAfterCollection(std::size_t load, std::chrono::steady_clock::time_point now)
{
    if (!page_ || load > memoryLimit_ + memoryLimit_ / 2)
        return true;
    if (!collectionAsked_) {
        if (!calling_)
            return true;
        collectionAsked_ = true;
        askedAt_ = now;
        collectionsWhenAsked_ = page_->collections();
        page_->askForCollection();
        return false;
    }
    if (page_->collections() != collectionsWhenAsked_)
        return true;
    return now - askedAt_ >= CollectionWait && page_->bytes() > memoryLimit_;
}

std::size_t ScriptWatchdog::besides() const
{
    return page_ && running_ ? running_->besides(*page_) : 0;
}

// Beside the run's own count, how far the memory no running page counts as
// its own (the process less what the neighbours hold) grew since the run
// began: a neighbour's growth is not the run's, nor is a neighbour's end
// memory the run gave back.
std::size_t ScriptWatchdog::charged(std::size_t grown) const
{
    if (!page_)
        return grown;
    const auto besideGrew = std::int64_t(besides()) - std::int64_t(besideAtStart_);
    const std::int64_t unexplained = std::int64_t(grown) - besideGrew;
    return std::max(page_->bytes(), std::size_t(std::max<std::int64_t>(unexplained, 0)));
}

void ScriptWatchdog::fire(Stop why)
{
    // The script stops at its next step; a database statement it is waiting
    // for stops too.
    engine_.setInterrupted(true);
    statements_.store(true);
    stop_ = why;
    armed_ = false;
}

} // namespace ov
