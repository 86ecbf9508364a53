/*
 * Keeps a running measure of one page's memory as growth of the engine heap, output size and
 * counted rows. look() publishes the first two through atomics, and bytes() adds them to the rows'
 * own count and raises the shared peak.
 */
#include "server/host/pages/engine/PageMemory.h"

#include "server/datastore/CountedResource.h"
#include "server/host/pages/engine/EngineHeap.h"
#include "server/host/pages/engine/PageOutput.h"
#include "server/host/pages/engine/ResidentMemory.h"

#include <QJSEngine>

#include <algorithm>

namespace ov {

PageMemory::PageMemory(QJSEngine& engine, const PageOutput& output)
    : engine_(engine), output_(output), engineAtStart_(EngineHeap::bytes(engine)),
      rows_(std::make_shared<CountedResource>())
{
}

PageMemory::~PageMemory() = default;

void PageMemory::look()
{
    // Taking and clearing the request in one step leaves a request that arrives later for the next
    // look.
    const bool collect = collectionWanted_.exchange(false, std::memory_order_relaxed);
    if (collect) {
        engine_.collectGarbage();
        ResidentMemory::giveBack();
    }
    const std::size_t engine = EngineHeap::bytes(engine_);
    // Garbage an earlier page left may be collected while this one runs.
    engineGrowth_.store(engine > engineAtStart_ ? engine - engineAtStart_ : 0, std::memory_order_relaxed);
    outputBytes_.store(std::size_t(output_.bytes().size()), std::memory_order_relaxed);
    looks_.fetch_add(1, std::memory_order_relaxed);
    // Counted last, with release: a thread that reads the new count through collections() also
    // sees the sizes stored above.
    if (collect)
        collections_.fetch_add(1, std::memory_order_release);
}

std::size_t PageMemory::bytes() const
{
    const std::size_t now = engineGrowth_.load(std::memory_order_relaxed) + outputBytes_.load(std::memory_order_relaxed)
        + rows_->bytes();
    std::size_t peak = peak_.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once another thread has stored a value at
    // least as high.
    while (now > peak && !peak_.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
    return now;
}

std::size_t PageMemory::peakBytes() const
{
    return std::max(bytes(), peak_.load(std::memory_order_relaxed));
}

} // namespace ov
