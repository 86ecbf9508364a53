#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "server/datastore/StatementStop.h"

class QJSEngine;

namespace ov {

class PageMemory;
class RunningPages;

// Stops a script that runs too long or holds too much memory: while armed, a
// thread of its own looks at the clock and at memory every few milliseconds
// and interrupts the engine when the run passes its deadline or its memory
// passes the limit; the database statements of the run's thread (those
// following its stop flag) are stopped as well. The engine stays interrupted,
// and statements stopped, until the caller resets them (clearStop).
//
// A run's memory is what its page holds by its own count (PageMemory), or,
// where that is more, how far the memory no running page counts as its own
// (the process less what the pages beside the run hold) grew since the run
// began: memory no page counts (a script that allocates without calling the
// server between) still meets the limit, and a neighbour's rows are never
// taken for the run's own. Memory nothing counts is met by every page running
// while it grows.
// Without a page, the run's memory is the growth of the process.
//
// A page over its limit while it calls the server is stopped for it only once
// it was measured over the limit after a garbage collection (asked of the
// page's own thread, which collects at its next call into the server), so
// that garbage not yet collected never stops it; one that grows past half
// its limit again meanwhile is stopped without one, as is a page that has not
// called the server within CollectionWait when it passes its limit (what it
// grows by is its script's own). Should the collection not come within
// CollectionWait (the page is inside one long step of its engine, joining or
// writing what it built), the page is stopped once what it is counted to
// hold passes the limit; until then the half again bounds it.
class ScriptWatchdog {
public:
    enum class Stop { None, Time, Memory };
    static constexpr std::chrono::milliseconds PollInterval{10};
    static constexpr std::chrono::milliseconds CollectionWait{2000};

    ScriptWatchdog(QJSEngine& engine, StatementStop::Flag& statements);
    ~ScriptWatchdog();
    ScriptWatchdog(const ScriptWatchdog&) = delete;
    ScriptWatchdog& operator=(const ScriptWatchdog&) = delete;

    // page and running are read from the watchdog's thread until disarm().
    void arm(std::chrono::milliseconds limit, std::size_t memoryLimit, const PageMemory* page = nullptr,
             const RunningPages* running = nullptr);
    // Why the run was interrupted so far, if it was.
    Stop stopped() const;
    // Disarms; why the run was interrupted, if it was.
    Stop disarm();
    // The most the process grew during the last run, as far as it was seen.
    std::size_t lastGrowth() const;
    // Lets the engine and the database work again after a stop.
    void clearStop();

private:
    void watch();
    void check(std::unique_lock<std::mutex>& lock);
    void fire(Stop why);
    std::size_t besides() const;
    std::size_t charged(std::size_t grown) const;
    bool overAfterCollection(std::size_t load, std::chrono::steady_clock::time_point now);

    QJSEngine& engine_;
    StatementStop::Flag& statements_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::chrono::steady_clock::time_point deadline_;
    std::size_t memoryLimit_ = 0;
    const PageMemory* page_ = nullptr;
    const RunningPages* running_ = nullptr;
    std::size_t baseline_ = 0;
    std::size_t besideAtStart_ = 0; // what the pages beside the run held when it began
    std::size_t growth_ = 0;
    std::uint64_t run_ = 0;
    std::uint64_t seenRun_ = 0;
    Stop stop_ = Stop::None;
    // A collection asked of the page, since when, and the page's count of
    // collections then.
    bool collectionAsked_ = false;
    std::chrono::steady_clock::time_point askedAt_;
    std::uint64_t collectionsWhenAsked_ = 0;
    std::uint64_t looksSeen_ = 0; // the page's calls into the server at the last look
    std::chrono::steady_clock::time_point lastCallSeen_; // when a new call of it was last seen
    bool calling_ = false; // whether it called the server within CollectionWait
    bool armed_ = false;
    bool parked_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace ov
