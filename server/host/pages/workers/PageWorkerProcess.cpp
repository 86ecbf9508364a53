#include "server/host/pages/workers/PageWorkerProcess.h"

#include "common/rpc/ObjectClient.h"
#include "server/host/pages/channel/ChannelForms.h"
#include "server/host/pages/channel/ChannelObject.h"
#include "server/host/pages/channel/LoopSteps.h"
#include "server/host/pages/workers/PageChannel.h"
#include "server/host/pages/workers/PageWorker.h"
#include "server/host/pages/workers/PageWorkers.h"
#include "server/host/pages/engine/RunningPages.h"
#include "server/host/pages/workers/PageWatch.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

// A job is at most a request the web host took in, with its body.
constexpr qint64 LargestJob = qint64(1) << 31;
// Past its page's time limit a worker is ended by the server (PageWatch); a
// call of the page waits that long and a little more, so that a call answered
// later (a compaction) is waited for as long as the page may run, and the
// worker gives up by itself only on a server that no longer ends it.
constexpr int CallWaitBeyondLimitMs = PageWatch::KillGraceMs + 5000;

// From any thread: the worker process ends with `code`.
void endProcess(int code)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), [code] { QCoreApplication::exit(code); },
                              Qt::QueuedConnection);
}

} // namespace

PageWorkerProcess::PageWorkerProcess(const QString& webRoot, int objectDescriptor, int answerDescriptor)
    : compiler_(webRoot), objectDescriptor_(objectDescriptor), answerDescriptor_(answerDescriptor),
      stopWake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), letGoWake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    letGoWatch_.emplace([this] { wake(letGoWake_); });
}

PageWorkerProcess::~PageWorkerProcess()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        if (worker_)
            worker_->interrupt();
    }
    wake(stopWake_);
    if (thread_)
        thread_->wait();
    letGoWatch_.reset();
    for (const int descriptor : {stopWake_, letGoWake_})
        if (descriptor >= 0)
            ::close(descriptor);
}

void PageWorkerProcess::wake(int descriptor)
{
    // A full counter means the page thread has been woken already.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t woke = descriptor >= 0 ? ::write(descriptor, &one, sizeof one) : 0;
}

void PageWorkerProcess::serve(int jobDescriptor)
{
    jobDescriptor_ = jobDescriptor;
    ::fcntl(jobDescriptor, F_SETFL, ::fcntl(jobDescriptor, F_GETFL) | O_NONBLOCK);
    if (stopWake_ < 0 || letGoWake_ < 0) {
        QTextStream(stderr) << "OV Server: a page worker could not make its wake-up descriptor" << Qt::endl;
        return endProcess(1);
    }
    thread_.reset(QThread::create([this] { pageThread(); }));
    thread_->setObjectName(u"page worker"_s);
    thread_->setStackSize(PageWorkers::StackBytes);
    thread_->start();
}

// On the page thread: the channel, the engine and the pages live and end here.
void PageWorkerProcess::pageThread()
{
    rpc::ObjectClient client;
    // A worker that lost the server's objects serves no page well: it ends,
    // and the server starts another.
    QObject::connect(&client, &rpc::ObjectClient::disconnected, &client, [] { endProcess(1); });
    if (!client.connectToDescriptor(objectDescriptor_, QString())) {
        QTextStream(stderr) << "OV Server: a page worker could not reach the server's objects" << Qt::endl;
        return endProcess(1);
    }
    const DispatchResult created = client.create(u"PageHost"_s);
    if (!created.ok() || !created.value().isObject())
        return endProcess(1);
    const DispatchPtr host = created.value().asObject();
    const std::shared_ptr<LoopSteps> steps = LoopSteps::createOnThisThread();
    const auto forms = std::make_shared<ChannelForms>(host, steps);
    DispatchPtr published;
    RunningPages running;
    PageWorker worker(compiler_, steps, running);
    worker.keepConnectionBetweenPages();
    {
        std::lock_guard lock(mutex_);
        worker_ = &worker;
    }
    // Only now does the server send pages: a page's time counts from here.
    tell(PageChannel::notice(PageChannel::Said::Ready));
    QByteArray payload;
    // A job read whole from the pipe is begun: the server sends the page of
    // a worker that ends before that to another (JobPipe::taken()).
    while (nextJob(payload, worker)) {
        PageJob job = PageChannel::decodeJob(payload);
        if (job.timeLimit.count() > 0)
            client.setCallTimeout(int(std::min<qint64>(job.timeLimit.count() + CallWaitBeyondLimitMs, INT_MAX)));
        client.setSpinBeforeWait(job.callSpin);
        // Asked until the server has published it.
        if (!published) {
            const DispatchResult found = host->call(u"Published"_s);
            if (found.ok() && found.value().isObject())
                published = ChannelObject::of(found.value().asObject(), forms);
        }
        job.published = published;
        job.host = host;
        const WebResponsePtr answered = worker.run(job);
        // Written as fast as the server takes it: the server reads on only
        // while the page's client keeps up, and this waits meanwhile.
        if (!PageChannel::writeAnswer(answerDescriptor_, *answered))
            ::_exit(1);
    }
    std::lock_guard lock(mutex_);
    worker_ = nullptr;
}

bool PageWorkerProcess::nextJob(QByteArray& payload, PageWorker& worker)
{
    while (true) {
        bool tooLarge = false;
        if (std::optional<QByteArray> job = PageChannel::takeFrame(buffer_, LargestJob, tooLarge)) {
            payload = std::move(*job);
            return true;
        }
        if (tooLarge) {
            endProcess(1);
            return false;
        }
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return false;
        }
        // An ask that comes after this look leaves its wake-up counted for the poll.
        if (worker.mustLetGo())
            worker.letGo();
        pollfd waits[3] = {{jobDescriptor_, POLLIN, 0}, {stopWake_, POLLIN, 0}, {letGoWake_, POLLIN, 0}};
        const int ready = ::poll(waits, 3, worker.owesMemory() ? PageWorker::IdleBeforeGiveBackMs : -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            endProcess(1);
            return false;
        }
        if (ready == 0) {
            worker.giveBackOwedMemory();
            continue;
        }
        if (waits[1].revents != 0)
            return false;
        if (waits[2].revents != 0) {
            std::uint64_t asks = 0;
            [[maybe_unused]] const ssize_t read = ::read(letGoWake_, &asks, sizeof asks);
        }
        if (waits[0].revents != 0 && !readJobs()) {
            // The server closed the channel: the worker ends.
            endProcess(0);
            return false;
        }
    }
}

bool PageWorkerProcess::readJobs()
{
    char chunk[64 * 1024];
    while (true) {
        const ssize_t got = ::read(jobDescriptor_, chunk, sizeof chunk);
        if (got > 0) {
            buffer_.append(chunk, got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

void PageWorkerProcess::tell(const QByteArray& frame)
{
    if (!PageChannel::writeAll(answerDescriptor_, frame))
        ::_exit(1);
}

} // namespace ov
