#include "server/host/pages/workers/PageProcess.h"

#include "common/rpc/ObjectServer.h"
#include "common/rpc/ServerConnection.h"
#include "server/host/pages/workers/PageChannel.h"
#include "server/host/pages/workers/PageWatch.h"
#include "server/host/pages/workers/PageWorkerMain.h"
#include "server/host/pages/engine/ResidentMemory.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

// In the child between fork and exec, only calls that are safe there: the
// two descriptors go to their places by way of free ones, so that neither
// overwrites the other, and stay open across the exec.
void placeDescriptors(int objects, int board)
{
    const int objectsCopy = ::fcntl(objects, F_DUPFD, 100);
    const int boardCopy = ::fcntl(board, F_DUPFD, 100);
    ::dup2(objectsCopy, PageWorkerMain::ObjectDescriptor);
    ::dup2(boardCopy, PageWorkerMain::BoardDescriptor);
    ::close(objectsCopy);
    ::close(boardCopy);
}

} // namespace

PageProcess::PageProcess(int slot, Launch launch, const rpc::ClassRegistry& classes, PageWatch& watch,
                         Events events)
    : slot_(slot), launch_(std::move(launch)), classes_(classes), watch_(watch), events_(std::move(events))
{
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&process_, &QProcess::readyReadStandardOutput, this, &PageProcess::readAnswers);
    connect(&process_, &QProcess::finished, this, &PageProcess::processEnded);
    connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            processEnded();
    });
}

PageProcess::~PageProcess()
{
    quiet_ = true;
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(1000);
    }
}

void PageProcess::setBeforeCalls(std::function<void()> before)
{
    beforeCalls_ = std::move(before);
    if (objects_)
        objects_->setBeforeCalls(beforeCalls_);
}

bool PageProcess::start()
{
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return false;
    closeObjects();
    // The channel is the worker's alone: it needs no access code.
    objects_ = new rpc::ServerConnection(
        pair[0], classes_, [](const QString&) { return true; }, rpc::ObjectServer::DefaultOutgoingLimit, this);
    objects_->setBeforeCalls(beforeCalls_);
    const int theirs = pair[1];
    const int board = launch_.boardDescriptor;
    process_.setChildProcessModifier([theirs, board] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        placeDescriptors(theirs, board);
    });
    process_.setProgram(launch_.program);
    process_.setArguments({QString::fromLatin1(PageWorkerMain::Flag), u"--slot"_s, QString::number(slot_),
                           u"--program-folder"_s, launch_.programFolder, u"--web-root"_s, launch_.webRoot});
    buffer_.clear();
    ready_ = busy_ = began_ = leaving_ = false;
    quiet_ = false;
    smallest_ = 0;
    started_.start();
    // The fork is done when this returns; a program that cannot be run is
    // told later (errorOccurred), and the worker's readiness by the worker.
    process_.start();
    ::close(theirs);
    running_ = process_.state() != QProcess::NotRunning;
    return running_;
}

void PageProcess::closeObjects()
{
    if (!objects_)
        return;
    objects_->deleteLater();
    objects_ = nullptr;
}

std::size_t PageProcess::residentBytes() const
{
    return running_ ? ResidentMemory::bytesOf(pid_t(process_.processId())) : 0;
}

void PageProcess::run(const PageJob& job)
{
    busy_ = true;
    watch_.watch(slot_, pid_t(process_.processId()), job.timeLimit, job.memoryLimit);
    process_.write(PageChannel::frame(PageChannel::encodeJob(job)));
}

void PageProcess::readAnswers()
{
    buffer_.append(process_.readAllStandardOutput());
    bool tooLarge = false;
    while (const std::optional<QByteArray> payload = PageChannel::takeFrame(buffer_, PageChannel::LargestFrame, tooLarge)) {
        switch (PageChannel::said(*payload)) {
        case PageChannel::Said::Ready:
            ready_ = true;
            events_.ready(*this);
            break;
        case PageChannel::Said::Began: began_ = busy_; break;
        case PageChannel::Said::Answer:
        case PageChannel::Said::Nothing: answered(*payload); break;
        }
    }
    if (tooLarge)
        kill();
}

void PageProcess::answered(const QByteArray& payload)
{
    if (!busy_)
        return;
    busy_ = began_ = false;
    if (!watch_.unwatch(slot_))
        leaving_ = true;
    WebResponsePtr answer = PageChannel::decodeAnswer(payload);
    const std::size_t size = residentBytes();
    smallest_ = smallest_ == 0 ? size : std::min(smallest_, size);
    if (size > smallest_ + GrowthBound)
        leaving_ = true;
    const QString why = answer ? QString() : u"its answer could not be read"_s;
    events_.finished(*this, std::move(answer), why, true);
    if (leaving_)
        kill();
}

QString PageProcess::endedWhy() const
{
    switch (watch_.reason(slot_)) {
    case PageWatch::Reason::Time: return u"it ran longer than its time-out"_s;
    case PageWatch::Reason::Memory: return u"it used more memory than its limit"_s;
    case PageWatch::Reason::WriteLock: return u"it held the database's write lock while the server waited to write"_s;
    case PageWatch::Reason::None: break;
    }
    if (process_.exitStatus() == QProcess::CrashExit)
        return u"its worker process ended unexpectedly"_s;
    return u"its worker process ended unexpectedly (exit code %1)"_s.arg(process_.exitCode());
}

void PageProcess::processEnded()
{
    if (!running_)
        return;
    // What it said before it ended counts: its answer, or that it began.
    readAnswers();
    running_ = ready_ = leaving_ = false;
    closeObjects();
    if (busy_) {
        const bool begun = began_;
        busy_ = began_ = false;
        watch_.unwatch(slot_);
        events_.finished(*this, nullptr, endedWhy(), begun);
    }
    if (!quiet_)
        events_.ended(*this);
}

void PageProcess::terminate()
{
    quiet_ = true;
    if (process_.state() != QProcess::NotRunning)
        ::kill(pid_t(process_.processId()), SIGTERM);
}

bool PageProcess::waitForEnd(int ms)
{
    return process_.state() == QProcess::NotRunning || process_.waitForFinished(std::max(ms, 1));
}

void PageProcess::kill()
{
    if (process_.state() != QProcess::NotRunning)
        process_.kill();
}

} // namespace ov
