#pragma once

#include <atomic>
#include <cstddef>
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

    // On the page's thread.
    void look();
    // The counted memory the page's recordsets take their rows from.
    const std::shared_ptr<CountedResource>& rows() const { return rows_; }

    std::size_t bytes() const;

private:
    QJSEngine& engine_;
    const PageOutput& output_;
    const std::size_t engineAtStart_;
    std::shared_ptr<CountedResource> rows_;
    std::atomic<std::size_t> engineGrowth_{0};
    std::atomic<std::size_t> outputBytes_{0};
};

} // namespace ov
