#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace ov {

// Tells a page pool's idle wait when a hold of the database file asks the
// connections kept between pages to go (WriteTurn::askToLetGo), in this
// process or another: a thread of its own sleeps in the system's wait on the
// board until the asks move, then calls `asked`, which wakes the pool's
// workers to look. Nothing is polled.
class KeptConnectionWatch {
public:
    explicit KeptConnectionWatch(std::function<void()> asked);
    ~KeptConnectionWatch();
    KeptConnectionWatch(const KeptConnectionWatch&) = delete;
    KeptConnectionWatch& operator=(const KeptConnectionWatch&) = delete;

private:
    void watch();

    std::function<void()> asked_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> ended_{false};
    std::thread thread_;
};

} // namespace ov
