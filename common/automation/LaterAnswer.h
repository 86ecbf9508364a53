#pragma once

#include "common/automation/Dispatch.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

namespace ov {

// The result of a call that is answered after it returned: the callee hands
// it back at once (DispatchResult::later) and settles it once its work is
// done, on the thread it runs its work's end on. Whoever carries the call
// answers its caller then: the object server sends the answer under the
// call's id, a page's thread waits for it. Settled once; a second settle is
// ignored.
class LaterAnswer {
public:
    using Done = std::function<void(const DispatchResult&)>;

    void settle(DispatchResult result);
    // Runs `done` on the settling thread once the answer is there; at once
    // when it is there already. One at a time: a later one replaces it.
    void whenSettled(Done done);
    // Blocks until settled; never from the thread that settles it.
    DispatchResult wait();
    bool settled() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<DispatchResult> result_;
    Done done_;
};

} // namespace ov
