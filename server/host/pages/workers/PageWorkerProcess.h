#pragma once

#include "server/host/pages/engine/PageCompiler.h"
#include "server/host/pages/workers/KeptConnectionWatch.h"

#include <QObject>
#include <QSocketNotifier>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

class QThread;

namespace ov {

class PageWorker;

// What a page's worker process runs (PageWorkerMain): its page thread, which
// owns the channel to the server's objects and runs the pages one at a time
// with its own PageWorker (so that a call into the server's objects goes
// straight from the page's thread), and the job channel, read on the main
// thread. The page thread writes each answer itself. The page thread has the
// stack of a page pool's thread (PageWorkers::StackBytes).
class PageWorkerProcess : public QObject {
    Q_OBJECT
public:
    PageWorkerProcess(const QString& webRoot, int objectDescriptor, int answerDescriptor);
    ~PageWorkerProcess() override;

    // Starts the page thread and reads jobs from `jobDescriptor` until it
    // ends, then quits the application; so does a lost channel.
    void serve(int jobDescriptor);

private:
    void pageThread();
    // The next job, once one has come; meanwhile `worker` lets go of its
    // kept connection when a hold asks for it. False when the worker stops.
    bool nextJob(QByteArray& payload, PageWorker& worker);
    void readJobs();
    // A frame to the server, on the page thread; the worker ends when it cannot be written.
    void tell(const QByteArray& frame);

    PageCompiler compiler_;
    int objectDescriptor_;
    int answerDescriptor_;
    std::unique_ptr<QThread> thread_;
    std::unique_ptr<QSocketNotifier> jobs_;
    int jobDescriptor_ = -1;
    QByteArray buffer_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<QByteArray> waiting_;
    PageWorker* worker_ = nullptr;
    bool stopping_ = false;
    KeptConnectionWatch letGoWatch_{[this] {
        std::lock_guard lock(mutex_);
        queued_.notify_all();
    }};
};

} // namespace ov
