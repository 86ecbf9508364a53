/*
 * Forwards allocations to the global heap while tallying their bytes, and holds a per-thread
 * current counter that scopes swap in and put back.
 */
#include "server/datastore/CountedResource.h"

namespace ov {

namespace {

thread_local std::shared_ptr<CountedResource> currentOnThread;

} // namespace

std::shared_ptr<CountedResource> CountedResource::current()
{
    return currentOnThread;
}

// Nested scopes must end in reverse order, on the thread that began them.
CountedResource::Scope::Scope(std::shared_ptr<CountedResource> counted) : previous_(std::move(currentOnThread))
{
    currentOnThread = std::move(counted);
}

CountedResource::Scope::~Scope()
{
    currentOnThread = std::move(previous_);
}

void* CountedResource::do_allocate(std::size_t bytes, std::size_t alignment)
{
    void* p = std::pmr::new_delete_resource()->allocate(bytes, alignment);
    // Counted after allocating, so a throw leaves the tally unchanged.
    bytes_.fetch_add(bytes, std::memory_order_relaxed);
    return p;
}

void CountedResource::do_deallocate(void* p, std::size_t bytes, std::size_t alignment)
{
    std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
    bytes_.fetch_sub(bytes, std::memory_order_relaxed);
}

bool CountedResource::do_is_equal(const std::pmr::memory_resource& other) const noexcept
{
    // Identity matters although the heap is shared: freeing through another instance would skew
    // both tallies.
    return this == &other;
}

} // namespace ov
