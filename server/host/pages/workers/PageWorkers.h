#pragma once

#include "server/host/pages/workers/KeptConnectionWatch.h"
#include "server/host/pages/workers/PageJob.h"
#include "server/host/pages/engine/RunningPages.h"
#include "server/host/web/WebResponse.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QThread;
#include <vector>

namespace ov {

class LoopSteps;
class PageCompiler;
class PageWorker;

// The bounded pool the pages run on, beside the server's loop: a fixed number
// of threads, each with a PageWorker of its own made on it. A page waits here
// for a free thread, in the order it came, never in the loop; its answer goes
// to `done`, which the pool calls on the worker's thread; a page whose client
// has gone before it began is not run, and its answer is null. An idle worker
// keeps its data store connection until a hold of the file asks for it.
//
// Each thread has a stack of StackBytes, reserved at once and taken from the
// system only as it is used: the engine's native code (its regular
// expression compiler, its array and error printing) recurses on the
// machine's stack without a bound of its own, and what the page runtime lets
// through must fit in it with room to spare.
class PageWorkers {
public:
    static constexpr unsigned StackBytes = 256u * 1024 * 1024;

    using Done = std::function<void(WebResponsePtr answer)>;

    PageWorkers(int threads, const PageCompiler& compiler, std::shared_ptr<LoopSteps> steps);
    // Drops the pages not begun, stops those running (the steps they wait for
    // must already be refused: LoopSteps::close) and waits for their threads.
    ~PageWorkers();
    PageWorkers(const PageWorkers&) = delete;
    PageWorkers& operator=(const PageWorkers&) = delete;

    void post(PageJob job, Done done);

private:
    struct Queued {
        PageJob job;
        Done done;
    };

    void work();

    const PageCompiler& compiler_;
    std::shared_ptr<LoopSteps> steps_;
    // Before the threads: their pages are in it while they run.
    RunningPages running_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<Queued> queue_;
    std::vector<PageWorker*> workers_;
    bool stopping_ = false;
    // Wakes the idle workers when a hold asks for the connections they keep.
    KeptConnectionWatch letGoWatch_{[this] {
        std::lock_guard lock(mutex_);
        queued_.notify_all();
    }};
    std::vector<std::unique_ptr<QThread>> threads_;
};

} // namespace ov
