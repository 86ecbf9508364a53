#pragma once

#include "server/host/pages/engine/PageCompiler.h"

#include <QObject>

#include <memory>
#include <mutex>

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
    // The next job's frame, read on the page thread; false once the worker ends.
    bool nextJob(QByteArray& payload);
    // What the job channel holds now; false when the server closed it.
    bool readJobs();
    // A frame to the server, on the page thread; the worker ends when it cannot be written.
    void tell(const QByteArray& frame);

    PageCompiler compiler_;
    int objectDescriptor_;
    int answerDescriptor_;
    std::unique_ptr<QThread> thread_;
    int jobDescriptor_ = -1;
    // Wakes the page thread's wait for a job when the worker ends.
    int stopWake_ = -1;
    QByteArray buffer_;
    std::mutex mutex_;
    PageWorker* worker_ = nullptr;
    bool stopping_ = false;
};

} // namespace ov
