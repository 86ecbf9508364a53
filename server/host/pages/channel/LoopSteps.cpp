/*
 * Carries steps from page workers to one loop thread through a queue guarded by mutex_. run queues
 * a step and sleeps on finished_ until drain or close marks it done, while post queues and
 * returns. On the loop thread both run the step in place, since a loop waiting for itself would
 * never get to drain.
 */
#include "server/host/pages/channel/LoopSteps.h"

#include <QCoreApplication>
#include <QThread>

namespace ov {

// Held by both the queue and the waiting caller, so it outlives whichever lets go first. A dropped
// step ends with done true and ran false.
struct LoopSteps::Pending {
    Step step;
    bool done = false;
    bool ran = false;
};

std::shared_ptr<LoopSteps> LoopSteps::create()
{
    std::shared_ptr<LoopSteps> steps(new LoopSteps());
    // The callback holds a raw pointer: a shared one would let the steps and their own wake_ keep
    // each other alive.
    steps->wake_ = std::make_unique<LoopWake>([raw = steps.get()] { raw->drain(); });
    return steps;
}

std::shared_ptr<LoopSteps> LoopSteps::createOnThisThread()
{
    std::shared_ptr<LoopSteps> steps = create();
    steps->loopThread_ = QThread::currentThread();
    return steps;
}

bool LoopSteps::onLoop() const
{
    if (loopThread_)
        return QThread::currentThread() == loopThread_;
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

bool LoopSteps::run(const Step& step)
{
    if (onLoop()) {
        if (isClosed())
            return false;
        step();
        return true;
    }
    auto pending = std::make_shared<Pending>();
    pending->step = step;
    std::unique_lock lock(mutex_);
    if (closed_)
        return false;
    // Only a step that finds the queue empty wakes the loop; those added behind it are taken by
    // the same drain.
    const bool wake = queue_.empty();
    queue_.push_back(pending);
    lock.unlock();
    if (wake)
        wake_->wake();
    lock.lock();
    // The predicate also covers a step finished between the unlock and this wait, whose
    // notification nobody heard.
    finished_.wait(lock, [&] { return pending->done; });
    return pending->ran;
}

void LoopSteps::post(Step step)
{
    auto pending = std::make_shared<Pending>();
    pending->step = std::move(step);
    if (onLoop()) {
        pending->step();
        return;
    }
    std::unique_lock lock(mutex_);
    if (closed_)
        return;
    const bool wake = queue_.empty();
    queue_.push_back(std::move(pending));
    lock.unlock();
    if (wake)
        wake_->wake();
}

void LoopSteps::drain()
{
    // One batch: a step handed in while these run waits for its own event, so
    // that a busy page cannot keep the loop in here.
    std::deque<std::shared_ptr<Pending>> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(queue_);
    }
    for (const auto& pending : batch) {
        // Closing happens on the loop too: nothing closes while a step runs.
        const bool ran = !isClosed();
        if (ran)
            pending->step();
        {
            std::lock_guard lock(mutex_);
            pending->ran = ran;
            pending->done = true;
        }
        finished_.notify_all();
    }
}

bool LoopSteps::isClosed()
{
    std::lock_guard lock(mutex_);
    return closed_;
}

void LoopSteps::close()
{
    std::deque<std::shared_ptr<Pending>> dropped;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        dropped.swap(queue_);
        // ran stays false, which is what the waiting run returns.
        for (const auto& pending : dropped)
            pending->done = true;
    }
    finished_.notify_all();
}

} // namespace ov
