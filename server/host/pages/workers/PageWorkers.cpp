/*
 * Runs pages on a fixed set of threads fed from one queue. post appends a page and wakes one
 * thread; work, the loop of each thread, takes the oldest page, runs it with the thread's own
 * PageWorker and hands the answer to the page's callback. One mutex guards the queue, the list of
 * workers and the stop flag, and it is released while a page runs.
 */
#include "server/host/pages/workers/PageWorkers.h"

#include "server/host/pages/workers/PageWorker.h"
#include "server/host/web/HappensBefore.h"

#include <QThread>

#include <algorithm>
#include <chrono>

namespace ov {

PageWorkers::PageWorkers(int threads, const PageCompiler& compiler, std::shared_ptr<LoopSteps> steps)
    : compiler_(compiler), steps_(std::move(steps))
{
    // At least one thread is made: a count of 0 or -3 gives 1, since with none a posted page would
    // wait for ever.
    threads_.reserve(std::size_t(std::max(threads, 1)));
    for (int i = 0; i < std::max(threads, 1); ++i) {
        // The end of a thread is told to the thread sanitizer: QThread::wait
        // joins it inside Qt, where the sanitizer does not look.
        std::unique_ptr<QThread> thread(QThread::create([this] {
            work();
            HappensBefore::released(this);
        }));
        thread->setObjectName(QStringLiteral("page worker"));
        thread->setStackSize(StackBytes);
        thread->start();
        threads_.push_back(std::move(thread));
    }
}

// The flag, the emptied queue and the interrupts go under one lock, so a worker sees either none
// of it or all of it. The callbacks of the dropped pages are not called.
PageWorkers::~PageWorkers()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
        for (PageWorker* worker : workers_)
            worker->interrupt();
    }
    queued_.notify_all();
    for (const std::unique_ptr<QThread>& thread : threads_)
        thread->wait();
    HappensBefore::acquired(this);
}

void PageWorkers::post(PageJob job, Done done)
{
    {
        std::lock_guard lock(mutex_);
        // After the stop began the page is dropped and its callback is not called.
        if (stopping_)
            return;
        queue_.push_back({std::move(job), std::move(done)});
    }
    queued_.notify_one();
}

void PageWorkers::work()
{
    // The worker, its script engine and its connection live and end on this thread.
    PageWorker worker(compiler_, steps_, running_);
    worker.keepConnectionBetweenPages();
    {
        std::lock_guard lock(mutex_);
        // Listed under the lock so that the destructor can interrupt the page this worker runs.
        workers_.push_back(&worker);
    }
    std::unique_lock lock(mutex_);
    while (true) {
        const auto woken = [&] { return stopping_ || !queue_.empty() || worker.mustLetGo(); };
        // A worker that owes memory waits only for a limited time; when that passes with nothing
        // to do, it gives the memory back unlocked and waits again.
        if (!worker.owesMemory()) {
            queued_.wait(lock, woken);
        } else if (!queued_.wait_for(lock, std::chrono::milliseconds(PageWorker::IdleBeforeGiveBackMs), woken)) {
            lock.unlock();
            worker.giveBackOwedMemory();
            lock.lock();
            continue;
        }
        if (stopping_)
            break;
        // Awake without a stop or a page means the kept connection was asked for. The lock is
        // dropped first, so that post need not wait meanwhile.
        if (queue_.empty()) {
            lock.unlock();
            worker.letGo();
            lock.lock();
            continue;
        }
        Queued next = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        const bool clientGone = next.job.clientGone && next.job.clientGone->load();
        WebResponsePtr answer = clientGone ? nullptr : worker.run(next.job);
        next.done(std::move(answer));
        // Destroys the job and whatever its callback holds now, outside the lock, instead of
        // keeping them until the next page.
        next = {};
        lock.lock();
    }
    // The loop ends with the lock held, so the pointer leaves the list before the worker is
    // destroyed and no interrupt can reach a dead one.
    workers_.erase(std::find(workers_.begin(), workers_.end(), &worker));
}

} // namespace ov
