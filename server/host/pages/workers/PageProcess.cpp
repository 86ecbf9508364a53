#include "server/host/pages/workers/PageProcess.h"

#include "common/rpc/ObjectServer.h"
#include "common/rpc/ServerConnection.h"
#include "server/host/pages/workers/PageChannel.h"
#include "server/host/pages/workers/PageWatch.h"
#include "server/host/pages/workers/PageWorkerMain.h"
#include "server/host/pages/engine/ResidentMemory.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

// What one read of the answers takes at most: a piece and its frame's head.
constexpr qint64 ReadBytes = PageChannel::PieceBytes + 16;
// What the answer channel holds at most on its way: the worker waits beyond it.
constexpr int ChannelBufferBytes = 256 * 1024;

// In the child between fork and exec, only calls that are safe there: the
// descriptors go to their places by way of free ones, so that none
// overwrites another, and stay open across the exec.
void placeDescriptors(int objects, int board, int answers, int jobs)
{
    const int from[] = {objects, board, answers, jobs};
    const int to[] = {PageWorkerMain::ObjectDescriptor, PageWorkerMain::BoardDescriptor,
                      PageWorkerMain::AnswerDescriptor, PageWorkerMain::JobDescriptor};
    int copies[std::size(from)];
    for (std::size_t i = 0; i < std::size(from); ++i)
        copies[i] = ::fcntl(from[i], F_DUPFD, 100);
    for (std::size_t i = 0; i < std::size(from); ++i)
        ::dup2(copies[i], to[i]);
    for (const int copy : copies)
        ::close(copy);
}

} // namespace

PageProcess::PageProcess(int slot, Launch launch, const rpc::ClassRegistry& classes, PageWatch& watch,
                         Events events)
    : slot_(slot), launch_(std::move(launch)), classes_(classes), watch_(watch), events_(std::move(events))
{
    // Its jobs and answers go on channels of their own; what it prints goes where the server's does.
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    process_.setStandardInputFile(QProcess::nullDevice());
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
    closeAnswers();
    closeJobs();
    closeSize();
}

void PageProcess::setBeforeCalls(rpc::BeforeCalls before)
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
    int answerPair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, answerPair) != 0) {
        ::close(pair[0]);
        ::close(pair[1]);
        return false;
    }
    closeObjects();
    closeAnswers();
    closeJobs();
    closeSize();
    if (!jobs_.open()) {
        for (const int end : {pair[0], pair[1], answerPair[0], answerPair[1]})
            ::close(end);
        return false;
    }
    jobNotifier_ = std::make_unique<QSocketNotifier>(jobs_.ours(), QSocketNotifier::Write);
    jobNotifier_->setEnabled(false);
    connect(jobNotifier_.get(), &QSocketNotifier::activated, this, &PageProcess::writeJob);
    answers_ = answerPair[0];
    ::fcntl(answers_, F_SETFL, ::fcntl(answers_, F_GETFL) | O_NONBLOCK);
    ::setsockopt(answers_, SOL_SOCKET, SO_RCVBUF, &ChannelBufferBytes, sizeof ChannelBufferBytes);
    ::setsockopt(answerPair[1], SOL_SOCKET, SO_SNDBUF, &ChannelBufferBytes, sizeof ChannelBufferBytes);
    answerNotifier_ = std::make_unique<QSocketNotifier>(answers_, QSocketNotifier::Read);
    connect(answerNotifier_.get(), &QSocketNotifier::activated, this, &PageProcess::readAnswers);
    // The channel is the worker's alone: it needs no access code.
    objects_ = new rpc::ServerConnection(
        pair[0], classes_, [](const QString&) { return true; }, rpc::ObjectServer::DefaultOutgoingLimit, this);
    objects_->setBeforeCalls(beforeCalls_);
    const int theirs = pair[1];
    const int theirAnswers = answerPair[1];
    const int board = launch_.boardDescriptor;
    const int theirJobs = jobs_.theirs();
    process_.setChildProcessModifier([theirs, board, theirAnswers, theirJobs] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        placeDescriptors(theirs, board, theirAnswers, theirJobs);
    });
    process_.setProgram(launch_.program);
    process_.setArguments({QString::fromLatin1(PageWorkerMain::Flag), u"--slot"_s, QString::number(slot_),
                           u"--program-folder"_s, launch_.programFolder, u"--web-root"_s, launch_.webRoot});
    buffer_.clear();
    answer_.reset();
    remaining_ = 0;
    paused_ = false;
    ready_ = busy_ = leaving_ = false;
    quiet_ = false;
    smallest_ = 0;
    started_.start();
    // The fork is done when this returns; a program that cannot be run is
    // told later (errorOccurred), and the worker's readiness by the worker.
    process_.start();
    ::close(theirs);
    ::close(theirAnswers);
    jobs_.closeTheirs();
    running_ = process_.state() != QProcess::NotRunning;
    return running_;
}

void PageProcess::closeAnswers()
{
    answerNotifier_.reset();
    if (answers_ >= 0)
        ::close(answers_);
    answers_ = -1;
}

void PageProcess::closeJobs()
{
    jobNotifier_.reset();
    jobs_.close();
}

void PageProcess::closeObjects()
{
    if (!objects_)
        return;
    objects_->deleteLater();
    objects_ = nullptr;
}

std::size_t PageProcess::residentBytes()
{
    if (!running_)
        return 0;
    if (size_ < 0)
        size_ = ResidentMemory::open(pid_t(process_.processId()));
    return size_ >= 0 ? ResidentMemory::bytesIn(size_) : 0;
}

void PageProcess::closeSize()
{
    if (size_ >= 0)
        ::close(size_);
    size_ = -1;
}

void PageProcess::run(const PageJob& job)
{
    busy_ = true;
    watch_.watch(slot_, pid_t(process_.processId()), job.timeLimit, job.memoryLimit, residentBytes());
    // While its calls look for their answers without sleeping, the loop looks
    // for its next call the same way.
    if (objects_)
        objects_->setLinger(job.callSpin);
    // Straight into the pipe: nothing of the worker's end is told from here.
    if (jobs_.send(PageChannel::frame(PageChannel::encodeJob(job))) && jobNotifier_)
        jobNotifier_->setEnabled(true);
}

void PageProcess::writeJob()
{
    if (!jobs_.writeOn() && jobNotifier_)
        jobNotifier_->setEnabled(false);
}

void PageProcess::pause()
{
    if (draining_)
        return;
    paused_ = true;
    if (answerNotifier_)
        answerNotifier_->setEnabled(false);
}

void PageProcess::resume()
{
    if (!paused_)
        return;
    paused_ = false;
    if (answerNotifier_)
        answerNotifier_->setEnabled(true);
    // From a later step: the client's room is told from inside its own writing.
    QMetaObject::invokeMethod(this, &PageProcess::readAnswers, Qt::QueuedConnection);
}

// A read at a time, each taken apart before the next: the server holds no
// more than a read and a frame of what the worker wrote.
void PageProcess::readAnswers()
{
    Read read = Read::Full;
    while (takeFrames() && read == Read::Full)
        read = readSome();
}

bool PageProcess::takeFrames()
{
    bool tooLarge = false;
    while (!paused_) {
        const std::optional<QByteArray> payload = PageChannel::takeFrame(buffer_, PageChannel::LargestFrame, tooLarge);
        if (!payload)
            break;
        heard(*payload);
    }
    if (tooLarge) {
        kill();
        return false;
    }
    return !paused_;
}

// A read that did not fill its room took all the channel held then (a
// stream socket gives what it has): what comes later wakes the notifier.
PageProcess::Read PageProcess::readSome()
{
    if (answers_ < 0)
        return Read::Nothing;
    const qsizetype had = buffer_.size();
    buffer_.resize(had + ReadBytes);
    const ssize_t got = ::read(answers_, buffer_.data() + had, std::size_t(ReadBytes));
    buffer_.resize(had + std::max<qsizetype>(got, 0));
    if (got == ReadBytes || (got < 0 && errno == EINTR))
        return Read::Full;
    if (got > 0)
        return Read::All;
    // Nothing now, or the worker's end: its end is told by the process.
    if (got == 0 && answerNotifier_)
        answerNotifier_->setEnabled(false);
    return Read::Nothing;
}

void PageProcess::heard(const QByteArray& payload)
{
    switch (PageChannel::said(payload)) {
    case PageChannel::Said::Ready:
        ready_ = true;
        events_.ready(*this);
        break;
    case PageChannel::Said::Answer: answerHead(payload); break;
    case PageChannel::Said::Piece: answerPiece(payload); break;
    case PageChannel::Said::Nothing: answered(nullptr); break;
    }
}

void PageProcess::answerHead(const QByteArray& payload)
{
    if (!busy_ || answer_)
        return answered(nullptr);
    qint64 length = 0;
    answer_ = PageChannel::decodeAnswer(payload, length);
    if (!answer_)
        return answered(nullptr);
    remaining_ = length;
    events_.answering(*this, *answer_, length);
    if (remaining_ == 0)
        answered(std::exchange(answer_, {}));
}

void PageProcess::answerPiece(const QByteArray& payload)
{
    const qint64 length = payload.size() - 1;
    if (!answer_ || length > remaining_)
        return answered(nullptr);
    remaining_ -= length;
    events_.piece(*this, PageChannel::pieceOf(payload));
    if (remaining_ == 0)
        answered(std::exchange(answer_, {}));
}

// The whole answer came, or what came cannot be read (`answer` null).
void PageProcess::answered(WebResponsePtr answer)
{
    if (!busy_)
        return;
    busy_ = false;
    answer_.reset();
    remaining_ = 0;
    if (!watch_.unwatch(slot_))
        leaving_ = true;
    const std::size_t size = residentBytes();
    smallest_ = smallest_ == 0 ? size : std::min(smallest_, size);
    if (size > smallest_ + GrowthBound)
        leaving_ = true;
    // A worker whose answer cannot be read is out of step with the server.
    if (!answer)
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
    // What it said before it ended counts: its answer, read whatever room
    // its client has (no more than the channel holds); and whether it took
    // its job, which the pipe still tells.
    paused_ = false;
    draining_ = true;
    readAnswers();
    draining_ = false;
    running_ = ready_ = leaving_ = false;
    answer_.reset();
    remaining_ = 0;
    const bool begun = jobs_.taken();
    closeObjects();
    closeAnswers();
    closeJobs();
    closeSize();
    if (busy_) {
        busy_ = false;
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
