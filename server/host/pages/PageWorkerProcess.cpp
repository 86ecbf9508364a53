#include "server/host/pages/PageWorkerProcess.h"

#include "server/host/pages/ChannelForms.h"
#include "server/host/pages/ChannelObject.h"
#include "server/host/pages/LoopSteps.h"
#include "server/host/pages/PageChannel.h"
#include "server/host/pages/PageWorkers.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

// A job is at most a request the web host took in, with its body.
constexpr qint64 LargestJob = qint64(1) << 31;

} // namespace

PageWorkerProcess::PageWorkerProcess(const QString& webRoot, int answerDescriptor)
    : compiler_(webRoot), answerDescriptor_(answerDescriptor), steps_(LoopSteps::create())
{
}

PageWorkerProcess::~PageWorkerProcess()
{
    steps_->close();
    workers_.reset();
}

bool PageWorkerProcess::connect(int objectDescriptor)
{
    // A worker that lost the server's objects serves no page well: it ends,
    // and the server starts another.
    QObject::connect(&client_, &rpc::ObjectClient::disconnected, this, [] { QCoreApplication::exit(1); });
    if (!client_.connectToDescriptor(objectDescriptor, QString())) {
        QTextStream(stderr) << "OV Server: a page worker could not reach the server's objects" << Qt::endl;
        return false;
    }
    // The server's objects answer as long as it runs; a page's call never
    // waits longer than the page may run.
    const DispatchResult host = client_.create(u"PageHost"_s);
    if (!host.ok() || !host.value().isObject())
        return false;
    host_ = host.value().asObject();
    forms_ = std::make_shared<ChannelForms>(host_, steps_);
    workers_ = std::make_unique<PageWorkers>(1, compiler_, steps_);
    return true;
}

void PageWorkerProcess::serve(int jobDescriptor)
{
    jobDescriptor_ = jobDescriptor;
    ::fcntl(jobDescriptor, F_SETFL, ::fcntl(jobDescriptor, F_GETFL) | O_NONBLOCK);
    jobs_ = std::make_unique<QSocketNotifier>(jobDescriptor, QSocketNotifier::Read);
    QObject::connect(jobs_.get(), &QSocketNotifier::activated, this, &PageWorkerProcess::readJobs);
}

void PageWorkerProcess::readJobs()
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
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // The server closed the channel: the worker ends.
        jobs_->setEnabled(false);
        QCoreApplication::quit();
        return;
    }
    bool tooLarge = false;
    while (const std::optional<QByteArray> payload = PageChannel::takeFrame(buffer_, LargestJob, tooLarge))
        runJob(*payload);
    if (tooLarge)
        QCoreApplication::exit(1);
}

void PageWorkerProcess::runJob(const QByteArray& payload)
{
    PageJob job = PageChannel::decodeJob(payload);
    // Asked until the server has published it.
    if (!published_) {
        const DispatchResult published = host_->call(u"Published"_s);
        if (published.ok() && published.value().isObject())
            published_ = ChannelObject::of(published.value().asObject(), forms_);
    }
    job.published = published_;
    job.host = host_;
    workers_->post(std::move(job), [this](WebResponsePtr answer) {
        // On the page's thread, which alone writes answers.
        if (!answer) {
            answer = std::make_shared<WebResponse>();
            answer->setStatus(500);
        }
        this->answer(PageChannel::encodeAnswer(*answer));
    });
}

void PageWorkerProcess::answer(const QByteArray& payload)
{
    if (!PageChannel::writeAll(answerDescriptor_, PageChannel::frame(payload)))
        ::_exit(1);
}

} // namespace ov
