#include "server/host/pages/PageMemory.h"

#include "server/datastore/CountedResource.h"
#include "server/host/pages/EngineHeap.h"
#include "server/host/pages/PageOutput.h"

namespace ov {

PageMemory::PageMemory(QJSEngine& engine, const PageOutput& output)
    : engine_(engine), output_(output), engineAtStart_(EngineHeap::bytes(engine)),
      rows_(std::make_shared<CountedResource>())
{
}

PageMemory::~PageMemory() = default;

void PageMemory::look()
{
    const std::size_t engine = EngineHeap::bytes(engine_);
    // Garbage an earlier page left may be collected while this one runs.
    engineGrowth_.store(engine > engineAtStart_ ? engine - engineAtStart_ : 0, std::memory_order_relaxed);
    outputBytes_.store(std::size_t(output_.bytes().size()), std::memory_order_relaxed);
}

std::size_t PageMemory::bytes() const
{
    return engineGrowth_.load(std::memory_order_relaxed) + outputBytes_.load(std::memory_order_relaxed)
        + rows_->bytes();
}

} // namespace ov
