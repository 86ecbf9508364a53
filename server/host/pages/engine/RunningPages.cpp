/*
 * Keeps a mutex-guarded list of running pages, which each Entry joins and leaves, and sums the
 * peaks of all but the asking page.
 */
#include "server/host/pages/engine/RunningPages.h"

#include "server/host/pages/engine/PageMemory.h"

#include <algorithm>

namespace ov {

RunningPages::Entry::Entry(RunningPages& pages, const PageMemory& page) : pages_(pages), page_(page)
{
    std::lock_guard lock(pages_.mutex_);
    // Only the address is kept, so the page must outlive its Entry.
    pages_.pages_.push_back(&page_);
}

RunningPages::Entry::~Entry()
{
    std::lock_guard lock(pages_.mutex_);
    pages_.pages_.erase(std::find(pages_.pages_.begin(), pages_.pages_.end(), &page_));
}

std::size_t RunningPages::besides(const PageMemory& page) const
{
    std::lock_guard lock(mutex_);
    std::size_t held = 0;
    for (const PageMemory* other : pages_)
        if (other != &page)
            held += other->peakBytes();
    return held;
}

} // namespace ov
