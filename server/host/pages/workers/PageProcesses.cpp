#include "server/host/pages/workers/PageProcesses.h"

#include "server/host/connection/AccessCode.h"
#include "server/host/pages/workers/PageEngine.h"
#include "server/host/pages/channel/PageHost.h"
#include "server/host/pages/workers/PageProcess.h"
#include "server/host/pages/workers/PageWatch.h"
#include "common/settings/ProgramFolder.h"
#include "server/host/web/HttpStatus.h"
#include "server/host/web/RequestPath.h"
#include "server/host/web/WebHost.h"

#include <QDir>
#include <QPointer>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <thread>
#include <limits>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

// The event log takes at most this many ended pages a minute: a page ended
// again and again does not fill it.
constexpr int MostLoggedPerMinute = 20;
constexpr int MinuteMs = 60 * 1000;
// A worker that ended this soon after its start is started again only after as long.
constexpr int RestartPauseMs = 1000;
// Every worker the setting allows, and the one kept for the console's pages, has a slot of its own.
static_assert(PageEngine::MostPageWorkers < WriteTurn::Slots);

} // namespace

PageProcesses::PageProcesses(WebHost& host, QString program, PageFailureLog::Clock clock)
    : host_(host), program_(std::move(program)), failures_(std::move(clock))
{
    const bool boardMade = makeBoard();
    classes_.registerClass(u"PageHost"_s, [this] {
        return std::make_shared<PageHost>(
            [this] { return host_.publishedObject(QString::fromLatin1(PageEngine::ScriptObjectName)); }, failures_);
    });
    if (!boardMade) {
        QTextStream(stderr) << "OV Server: the page workers cannot share the write turns; no page runs" << Qt::endl;
        return;
    }
    watch_ = std::make_unique<PageWatch>(*board_);
    waitBound_.setSingleShot(true);
    connect(&waitBound_, &QTimer::timeout, this, [this] { endLongWaits(); });
    keptSlot_ = PageEngine::pageWorkers();
    running_.resize(std::size_t(keptSlot_ + 1));
    const PageProcess::Launch launch{program_, ProgramFolder::path(), host_.root(), boardDescriptor_};
    for (int slot = 0; slot <= keptSlot_; ++slot) {
        PageProcess::Events events{
            [this](PageProcess& worker, WebResponsePtr answer, const QString& why, bool begun) {
                finished(worker, std::move(answer), why, begun);
            },
            [this](PageProcess&) { dispatch(); }, [this](PageProcess& worker) { ended(worker); },
            [this](PageProcess& worker, const WebResponse& head, qint64 length) { answering(worker, head, length); },
            [this](PageProcess& worker, const QByteArray& bytes) { piece(worker, bytes); }};
        workers_.push_back(std::make_unique<PageProcess>(slot, launch, classes_, *watch_, std::move(events)));
        startWorker(*workers_.back());
    }
}

void PageProcesses::setBeforeCalls(const rpc::BeforeCalls& before)
{
    for (const auto& worker : workers_)
        worker->setBeforeCalls(before);
}

PageProcesses::~PageProcesses()
{
    stop();
    if (board_) {
        WriteTurn::attach(nullptr, -1);
        ::munmap(board_, sizeof(WriteTurn::Board));
    }
    if (boardDescriptor_ >= 0)
        ::close(boardDescriptor_);
}

bool PageProcesses::makeBoard()
{
    boardDescriptor_ = ::memfd_create("ov-write-turns", MFD_CLOEXEC);
    if (boardDescriptor_ < 0 || ::ftruncate(boardDescriptor_, sizeof(WriteTurn::Board)) != 0)
        return false;
    void* mapped = ::mmap(nullptr, sizeof(WriteTurn::Board), PROT_READ | PROT_WRITE, MAP_SHARED, boardDescriptor_, 0);
    if (mapped == MAP_FAILED)
        return false;
    // A new memory file reads as zeros: every count and mark starts at none.
    board_ = static_cast<WriteTurn::Board*>(mapped);
    WriteTurn::attach(board_, -1);
    return true;
}

void PageProcesses::startWorker(PageProcess& worker)
{
    if (stopping_)
        return;
    // What a killed worker's page marked is gone with it.
    board_->holdingSinceNs[worker.slot()].store(0);
    if (worker.start())
        return;
    QTextStream(stderr) << "OV Server: a page worker could not be started from " << program_
                        << "; it is tried again" << Qt::endl;
    QTimer::singleShot(RestartPauseMs, this, [this, &worker] { startWorker(worker); });
}

void PageProcesses::runPage(const QString& filePath, const WebRequestPtr& request, const WebResponsePtr& response)
{
    if (stopping_ || workers_.empty()) {
        answerWith(*response, HttpStatus::ServiceUnavailable, QString::fromLatin1(StoppingText));
        return;
    }
    auto clientGone = std::make_shared<std::atomic<bool>>(false);
    response->setOnClientGone([clientGone] { clientGone->store(true); });
    Waiting page;
    page.job.filePath = filePath;
    page.job.request = request;
    page.job.accessCode = AccessCode::stored();
    const PageEngine::Limits limits = PageEngine::limits();
    page.job.timeLimit = limits.timeLimit;
    page.job.memoryLimit = limits.memoryLimit;
    page.job.clientGone = std::move(clientGone);
    page.response = response;
    page.console = RequestPath::of(request->path()).inConsoleFolder();
    page.wait = std::chrono::duration_cast<std::chrono::seconds>(limits.wait);
    page.due = Clock::now() + page.wait;
    response->defer();
    const Clock::time_point due = page.due;
    queueOf(page).push_back(std::move(page));
    dispatch();
    if (!consoleWaiting_.empty() || !waiting_.empty())
        boundWait(due);
}

void PageProcesses::dispatch()
{
    for (const std::unique_ptr<PageProcess>& worker : workers_) {
        if (!worker->isIdle())
            continue;
        std::optional<Waiting> page = nextWaiting(keptForConsole(*worker));
        if (!page)
            continue;
        page->job.callSpin = callSpin(busyWorkers() + 1);
        worker->run(page->job);
        running_[std::size_t(worker->slot())] = std::move(*page);
    }
}

int PageProcesses::busyWorkers() const
{
    return int(std::count_if(workers_.begin(), workers_.end(), [](const auto& worker) { return worker->isBusy(); }));
}

// A call of a page into the server's objects is a round trip through the
// loop: while few pages run, the page's worker looks for the answer without
// sleeping for a moment, and is not woken for it. With more pages running
// than a quarter of the processors, the worker sleeps at once and leaves the
// processor to the loop and the other pages.
std::chrono::microseconds PageProcesses::callSpin(int busy)
{
    static const int spinning = std::max(1, int(std::thread::hardware_concurrency() / 4));
    return busy <= spinning ? CallSpin : std::chrono::microseconds(0);
}

bool PageProcesses::keptForConsole(const PageProcess& worker) const
{
    return worker.slot() == keptSlot_;
}

std::deque<PageProcesses::Waiting>& PageProcesses::queueOf(const Waiting& page)
{
    return page.console ? consoleWaiting_ : waiting_;
}

// The console's pages first; the worker kept for them takes no other.
std::optional<PageProcesses::Waiting> PageProcesses::nextWaiting(bool consoleOnly)
{
    if (std::optional<Waiting> page = nextLive(consoleWaiting_))
        return page;
    if (consoleOnly)
        return std::nullopt;
    return nextLive(waiting_);
}

// The first page of `queue` whose client is still there; those gone before
// are ended here, taking no worker's turn.
std::optional<PageProcesses::Waiting> PageProcesses::nextLive(std::deque<Waiting>& queue)
{
    while (!queue.empty()) {
        Waiting page = std::move(queue.front());
        queue.pop_front();
        if (!page.job.clientGone || !page.job.clientGone->load())
            return page;
        page.response->setDeferred(false);
        page.response->end();
    }
    return std::nullopt;
}

// The bound's timer fires by the first page's due time.
void PageProcesses::boundWait(Clock::time_point due)
{
    if (stopping_)
        return;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now());
    const int ms = int(std::clamp<std::int64_t>(left.count(), 0, std::numeric_limits<int>::max()));
    if (!waitBound_.isActive() || waitBound_.remainingTime() > ms)
        waitBound_.start(ms);
}

// Pages that waited their bound answer 503; the timer then waits for the next.
void PageProcesses::endLongWaits()
{
    const Clock::time_point now = Clock::now();
    std::optional<Clock::time_point> next;
    for (std::deque<Waiting>* queue : {&consoleWaiting_, &waiting_}) {
        std::deque<Waiting> kept;
        for (Waiting& page : *queue) {
            if (page.due > now) {
                next = next ? std::min(*next, page.due) : page.due;
                kept.push_back(std::move(page));
            } else if (page.job.clientGone && page.job.clientGone->load()) {
                page.response->setDeferred(false);
                page.response->end();
            } else {
                answerWith(*page.response, HttpStatus::ServiceUnavailable,
                           QString::fromLatin1(WaitedTooLongText).arg(page.wait.count()));
            }
        }
        *queue = std::move(kept);
    }
    if (next)
        boundWait(*next);
}

void PageProcesses::finished(PageProcess& worker, WebResponsePtr answer, const QString& why, bool begun)
{
    Waiting page = std::exchange(running_[std::size_t(worker.slot())], {});
    if (page.response && !stopping_) {
        if (!begun && !page.sentBack) {
            // Its worker ended before it began the page: nothing of it ran,
            // and it goes first to the next worker (once: a page its worker
            // cannot even take is answered as any ended page).
            page.sentBack = true;
            const Clock::time_point due = page.due;
            queueOf(page).push_front(std::move(page));
            boundWait(due);
        } else if (answer) {
            // Its body went on as it came: the answer is whole.
            page.response->end();
        } else {
            answerWith(*page.response, HttpStatus::InternalServerError, u"The page was ended: %1."_s.arg(why));
            logEnded(webPath(page.job.filePath), why);
        }
    }
    // The next page goes once this event is over; with none waiting there is
    // nothing to send (a page that comes meanwhile is sent as it comes).
    if (!consoleWaiting_.empty() || !waiting_.empty())
        QTimer::singleShot(0, this, [this] { dispatch(); });
}

void PageProcesses::answering(PageProcess& worker, const WebResponse& head, qint64 length)
{
    const WebResponsePtr& response = running_[std::size_t(worker.slot())].response;
    if (!response || stopping_)
        return;
    response->setDeferred(false);
    response->setStatus(head.status());
    for (const auto& [name, value] : head.headers())
        response->setHeader(name, value);
    response->beginBody(length);
}

// A piece of the answer goes on to its client; the worker's channel is read
// on only once the client has taken enough of what waits for it.
void PageProcesses::piece(PageProcess& worker, const QByteArray& bytes)
{
    const WebResponsePtr& response = running_[std::size_t(worker.slot())].response;
    if (!response)
        return;
    response->write(bytes);
    if (response->hasRoom())
        return;
    worker.pause();
    response->whenRoom([held = QPointer<PageProcess>(&worker)] {
        if (held)
            held->resume();
    });
}

void PageProcesses::ended(PageProcess& worker)
{
    if (stopping_)
        return;
    // It takes pages again once it says it is ready.
    if (worker.age() < RestartPauseMs)
        QTimer::singleShot(RestartPauseMs, this, [this, &worker] { startWorker(worker); });
    else
        startWorker(worker);
}

void PageProcesses::logEnded(const QString& page, const QString& why)
{
    const QString text = u"The page %1 was ended: %2."_s.arg(page, why);
    QTextStream(stderr) << "OV Server: " << text << Qt::endl;
    if (!logWindow_.isValid() || logWindow_.elapsed() > MinuteMs) {
        logWindow_.start();
        loggedInWindow_ = 0;
    }
    if (++loggedInWindow_ > MostLoggedPerMinute)
        return;
    writeLog(text);
}

void PageProcesses::writeLog(const QString& text)
{
    PageHost(host_.publishedObject(QString::fromLatin1(PageEngine::ScriptObjectName))).WriteLog(text);
}

QString PageProcesses::webPath(const QString& filePath) const
{
    return u'/' + QDir(host_.root()).relativeFilePath(filePath);
}

void PageProcesses::writeFailureCounts()
{
    for (const QString& line : failures_.due())
        writeLog(line);
}

void PageProcesses::answerWith(WebResponse& response, int status, const QString& text)
{
    // Past its first byte an answer can only be cut: the client must not take it for whole.
    if (response.hasBegun()) {
        response.cut();
        return;
    }
    response.setDeferred(false);
    response.setStatus(status);
    response.setContentType(u"text/plain; charset=utf-8"_s);
    response.write(text.toUtf8());
    response.end();
}

void PageProcesses::stop(const QString& besides)
{
    if (stopping_)
        return;
    stopping_ = true;
    const QString text = QString::fromLatin1(StoppingText) + (besides.isEmpty() ? QString() : u". "_s + besides);
    waitBound_.stop();
    for (std::deque<Waiting>* queue : {&consoleWaiting_, &waiting_}) {
        for (Waiting& page : *queue)
            answerWith(*page.response, HttpStatus::ServiceUnavailable, text);
        queue->clear();
    }
    QStringList cut;
    for (Waiting& page : running_) {
        if (page.response) {
            answerWith(*page.response, HttpStatus::ServiceUnavailable, text);
            cut << webPath(page.job.filePath);
        }
        page = {};
    }
    for (const std::unique_ptr<PageProcess>& worker : workers_)
        worker->terminate();
    QElapsedTimer grace;
    grace.start();
    for (const std::unique_ptr<PageProcess>& worker : workers_) {
        if (worker->waitForEnd(int(std::max<qint64>(StopGraceMs - grace.elapsed(), 1))))
            continue;
        worker->kill();
        worker->waitForEnd(1000);
    }
    workers_.clear();
    watch_.reset();
    // Once no worker holds the database's write lock.
    for (const QString& page : cut)
        logEnded(page, u"the server is stopping"_s);
    for (const QString& line : failures_.remaining())
        writeLog(line);
}

std::vector<qint64> PageProcesses::workerIds() const
{
    std::vector<qint64> ids;
    for (const std::unique_ptr<PageProcess>& worker : workers_)
        ids.push_back(worker->pid());
    return ids;
}

} // namespace ov
