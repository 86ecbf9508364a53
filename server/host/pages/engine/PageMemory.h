#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class QJSEngine;

namespace ov {

class CountedResource;
class PageOutput;

// What one page holds while it runs: how far its script engine's heap grew
// since the page began, the rows of the recordsets it opened, and its output.
// The page's own thread looks at the engine and the output (look(), at each
// call the page makes into the server: the engine can be asked nowhere
// else); the rows count themselves as they are fetched. bytes() may be read
// from any thread.
class PageMemory {
public:
    PageMemory(QJSEngine& engine, const PageOutput& output);
    ~PageMemory();
    PageMemory(const PageMemory&) = delete;
    PageMemory& operator=(const PageMemory&) = delete;

    // On the page's thread. When a collection was asked for, the engine's
    // garbage is collected (and the freed heap handed back) first, so that
    // what is measured is what the page holds.
    void look();
    // From any thread: the next look() collects first.
    void askForCollection() const { collectionWanted_.store(true, std::memory_order_relaxed); }
    // How many looks collected so far, and how many there were.
    std::uint64_t collections() const { return collections_.load(std::memory_order_acquire); }
    std::uint64_t looks() const { return looks_.load(std::memory_order_relaxed); }
    // The counted memory the page's recordsets take their rows from.
    const std::shared_ptr<CountedResource>& rows() const { return rows_; }

    std::size_t bytes() const;
    // The most bytes() was seen at: what the pages beside it take as its own
    // while it runs, since what a page lets go of stays with the process
    // until the page has ended and its memory is given back.
    std::size_t peakBytes() const;

private:
    QJSEngine& engine_;
    const PageOutput& output_;
    const std::size_t engineAtStart_;
    std::shared_ptr<CountedResource> rows_;
    std::atomic<std::size_t> engineGrowth_{0};
    std::atomic<std::size_t> outputBytes_{0};
    mutable std::atomic<bool> collectionWanted_{false};
    mutable std::atomic<std::size_t> peak_{0};
    std::atomic<std::uint64_t> collections_{0};
    std::atomic<std::uint64_t> looks_{0};
};

} // namespace ov
