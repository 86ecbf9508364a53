#pragma once

#include "server/host/pages/engine/PageCompiler.h"
#include "server/host/pages/workers/KeptConnectionWatch.h"

#include <QObject>

#include <memory>
#include <mutex>
#include <optional>

class QThread;

namespace ov {

class PageWorker;

// What a page's worker process runs (PageWorkerMain): its page thread, which
// owns the channel to the server's objects and runs the pages one at a time
// with its own PageWorker (so that a call into the server's objects goes
// straight from the page's thread). The page thread reads the job channel
// itself between pages and writes each answer itself: a page passes no other
// thread on its way in or out. The main thread only runs the application
// until the worker ends. The page thread has the stack of a page pool's
// thread (PageWorkers::StackBytes).
class PageWorkerProcess : public QObject {
    Q_OBJECT
public:
    PageWorkerProcess(const QString& webRoot, int objectDescriptor, int answerDescriptor);
    ~PageWorkerProcess() override;

    // Starts the page thread, which reads jobs from `jobDescriptor` until
    // the server closes it, then quits the application; so does a lost channel.
    void serve(int jobDescriptor);

private:
    void pageThread();
    // The next job's frame, read on the page thread; false once the worker
    // ends. Meanwhile `worker` lets go of its kept connection when a hold asks.
    bool nextJob(QByteArray& payload, PageWorker& worker);
    // What the job channel holds now; false when the server closed it.
    bool readJobs();
    // A frame to the server, on the page thread; the worker ends when it cannot be written.
    void tell(const QByteArray& frame);
    static void wake(int descriptor);

    PageCompiler compiler_;
    int objectDescriptor_;
    int answerDescriptor_;
    std::unique_ptr<QThread> thread_;
    int jobDescriptor_ = -1;
    // Wakes the page thread's wait for a job when the worker ends.
    int stopWake_ = -1;
    // Wakes it when a hold asks the kept connection to go.
    int letGoWake_ = -1;
    QByteArray buffer_;
    std::mutex mutex_;
    PageWorker* worker_ = nullptr;
    bool stopping_ = false;
    // Made once the wake-ups exist, and ended before they are closed.
    std::optional<KeptConnectionWatch> letGoWatch_;
};

} // namespace ov
