#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

namespace ov {

class PageMemory;

// The pages running now, each by what it holds: a page's watchdog asks what
// its neighbours hold, so that their growth of the process is not taken for
// its own. A page is in it for as long as its Entry lasts.
class RunningPages {
public:
    class Entry {
    public:
        Entry(RunningPages& pages, const PageMemory& page);
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

    private:
        RunningPages& pages_;
        const PageMemory& page_;
    };

    // What every page running beside this one holds (each at the most it
    // held so far: PageMemory::peakBytes); any thread.
    std::size_t besides(const PageMemory& page) const;

private:
    mutable std::mutex mutex_;
    std::vector<const PageMemory*> pages_;
};

} // namespace ov
