/*
 * Passes one result from the settling thread to a callback and to blocked waiters, with the mutex
 * guarding both result and callback.
 */
#include "common/automation/LaterAnswer.h"

namespace ov {

void LaterAnswer::settle(DispatchResult result)
{
    Done done;
    {
        const std::lock_guard lock(mutex_);
        if (result_)
            return;
        result_ = std::move(result);
        // Taken out under the lock but run after it, so the callback may call this object again
        // without deadlock.
        done = std::move(done_);
        done_ = nullptr;
    }
    changed_.notify_all();
    if (done)
        done(*result_);
}

void LaterAnswer::whenSettled(Done done)
{
    {
        const std::lock_guard lock(mutex_);
        if (!result_) {
            done_ = std::move(done);
            return;
        }
    }
    done(*result_);
}

DispatchResult LaterAnswer::wait()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return result_.has_value(); });
    return *result_;
}

bool LaterAnswer::settled() const
{
    const std::lock_guard lock(mutex_);
    return result_.has_value();
}

} // namespace ov
