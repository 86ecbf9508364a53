#pragma once

#include "server/host/web/LoopWake.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

namespace ov {

// How the page workers reach the objects the server's loop owns: a worker
// hands in a step and waits until the loop has run it. Steps run on the loop
// in the order they were handed in, each whole, between the loop's other
// events, so that a page holds the loop for one step at a time and the
// server's live state keeps one thread. Once closed (the server stops) a step
// is refused at once, and one still waiting is dropped: its worker hears false
// and the page fails; no worker waits on a loop that no longer runs steps.
class LoopSteps : public std::enable_shared_from_this<LoopSteps> {
public:
    using Step = std::function<void()>;

    // Made on the loop's thread (the application's).
    static std::shared_ptr<LoopSteps> create();
    // Steps whose loop is the calling thread itself: each runs at once where
    // it is handed in (a page's worker process, whose page thread owns the
    // channel to the server's objects).
    static std::shared_ptr<LoopSteps> createOnThisThread();
    LoopSteps(const LoopSteps&) = delete;
    LoopSteps& operator=(const LoopSteps&) = delete;

    // Runs the step on the loop and returns once it has run; false when it was
    // refused. Called on the loop itself, it runs the step at once.
    bool run(const Step& step);
    // Hands the loop a step without waiting for it (dropping an object the
    // loop owns); nothing runs once closed.
    void post(Step step);
    // Refuses every step from now on and drops those waiting.
    void close();
    bool onLoop() const;

private:
    struct Pending;
    LoopSteps() = default;
    bool isClosed();
    void drain();

    std::mutex mutex_;
    std::condition_variable finished_;
    std::deque<std::shared_ptr<Pending>> queue_;
    bool closed_ = false;
    // The thread the steps run on; the application's unless made otherwise.
    const QThread* loopThread_ = nullptr;
    // Made with the steps, on the loop; drains the queue there.
    std::unique_ptr<LoopWake> wake_;
};

} // namespace ov
