#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <memory_resource>

namespace ov {

// Memory from the heap, counted: what is taken through it (or counted as
// taken for it elsewhere) and not yet given back, readable from any thread.
// A thread may name one as its current (Scope): the recordsets that fetch
// their rows on it while the scope lasts count those rows in it, so that the
// work that runs there (a page) can be told what its rows hold.
//
//   auto counted = std::make_shared<CountedResource>();
//   { CountedResource::Scope scope(counted); rs->eof(); }   // rows fetched
//   counted->bytes();                                      // what they hold
class CountedResource : public std::pmr::memory_resource {
public:
    std::size_t bytes() const { return bytes_.load(std::memory_order_relaxed); }

    // Memory taken elsewhere for what lives here (the texts its rows point
    // to), counted too until it is given back.
    void countOutside(std::size_t bytes) { bytes_.fetch_add(bytes, std::memory_order_relaxed); }
    void uncountOutside(std::size_t bytes) { bytes_.fetch_sub(bytes, std::memory_order_relaxed); }

    // The thread's current one; null when none is named.
    static std::shared_ptr<CountedResource> current();

    class Scope {
    public:
        explicit Scope(std::shared_ptr<CountedResource> counted);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::shared_ptr<CountedResource> previous_;
    };

private:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void* p, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override;

    std::atomic<std::size_t> bytes_{0};
};

} // namespace ov
