#pragma once

#include "common/rpc/ObjectClient.h"
#include "server/host/pages/PageCompiler.h"

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace ov {

class ChannelForms;
class LoopSteps;
class PageWorkers;

// What a page's worker process runs (PageWorkerMain): its channel to the
// server's objects, the page pool of one thread that runs its pages, and the
// job channel. Jobs are read on the main thread, which also runs the calls
// into the server's objects; the page runs on the pool's thread and writes
// its answer itself.
class PageWorkerProcess : public QObject {
    Q_OBJECT
public:
    PageWorkerProcess(const QString& webRoot, int answerDescriptor);
    ~PageWorkerProcess() override;

    // Connects to the server's objects; false (and why on standard error) when it cannot.
    bool connect(int objectDescriptor);
    // Reads jobs from `jobDescriptor` until it ends, then quits the application.
    void serve(int jobDescriptor);

private:
    void readJobs();
    void runJob(const QByteArray& payload);
    void answer(const QByteArray& payload);

    PageCompiler compiler_;
    int answerDescriptor_;
    rpc::ObjectClient client_;
    std::shared_ptr<LoopSteps> steps_;
    DispatchPtr host_;
    DispatchPtr published_;
    std::shared_ptr<ChannelForms> forms_;
    std::unique_ptr<PageWorkers> workers_;
    std::unique_ptr<QSocketNotifier> jobs_;
    int jobDescriptor_ = -1;
    QByteArray buffer_;
};

} // namespace ov
