#pragma once

#include "common/rpc/ClassRegistry.h"
#include "common/rpc/SendTime.h"
#include "server/datastore/WriteTurn.h"
#include "server/host/pages/workers/PageFailureLog.h"
#include "server/host/pages/workers/PageJob.h"
#include "server/host/web/PageRunner.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace ov {

class PageProcess;
class PageWatch;
class WebHost;

// Runs the pages (.asp) of the web host in a bounded pool of worker
// processes ([WebHost] PageWorkers of them, each PageProcess running one page
// at a time, and one more kept for the console's folders), so that whatever
// a page does, its time, its memory and its crash are its worker's alone:
// the server ends the worker (PageWatch) and the page answers 500 with the
// reason, which the event log names with the page. A page waits for a free
// worker in the order it came, never in the loop, the pages of the console's
// folders (/ovm/, /ovt/) before the others, and is run as soon as a worker
// that said it is ready is free; the kept worker takes only the console's
// pages, so that no number of slow pages elsewhere holds the operator's. A
// page that waits longer than [WebHost] PageWaitSeconds answers 503 saying
// so. A page whose client has gone before it began is not run and takes no
// worker's turn; a page whose worker ended before it began it goes first to
// the next worker. The
// objects of the loop a page reaches are the published object "Orvane" and
// the data objects' helpers, through the PageHost each worker is given. At
// the stop every page not yet answered answers 503 "The server is stopping"
// and every worker ends within a bound; the event log names each page the
// stop cut, and gets the counts of failures not yet written. An answer goes
// on to its client as its worker sends it, read only while the client keeps
// within its share of the answers' budget; a page ended after its answer
// began is cut (its connection closed), never answered twice.
class PageProcesses : public QObject, public PageRunner {
    Q_OBJECT
public:
    static constexpr const char* StoppingText = "The server is stopping";
    // %1: the seconds the page waited.
    static constexpr const char* WaitedTooLongText =
        "The page was not run: no page worker became free within %1 s. Try it again in a moment.";
    // How long the workers have to end at the stop before they are killed.
    static constexpr int StopGraceMs = 100;
    // How long a page's call into the server's objects looks for its answer
    // before its worker sleeps, while few pages run.
    static constexpr std::chrono::microseconds CallSpin{50};

    // `program` is the server's own executable; `clock` times the minutes of
    // the failures' bound.
    PageProcesses(WebHost& host, QString program, PageFailureLog::Clock clock = &std::chrono::steady_clock::now);
    ~PageProcesses() override;

    void runPage(const QString& filePath, const WebRequestPtr& request, const WebResponsePtr& response) override;
    // `besides` (how a compaction the stop abandoned ended) follows the text.
    void stop(const QString& besides = {});
    // Writes the counts of failures whose minute is over (each second, on the loop).
    void writeFailureCounts();
    // Runs before each call of a page into the server's objects, on the loop.
    void setBeforeCalls(const rpc::BeforeCalls& before);

    // For tests and the bench: the workers' process ids.
    std::vector<qint64> workerIds() const;

private:
    using Clock = std::chrono::steady_clock;
    struct Waiting {
        PageJob job;
        WebResponsePtr response;
        // Sent back once already by a worker that ended before it began it.
        bool sentBack = false;
        // A page of the console's folders.
        bool console = false;
        // How long it may wait for a worker, and until when.
        std::chrono::seconds wait{};
        Clock::time_point due;
    };

    bool makeBoard();
    void startWorker(PageProcess& worker);
    void dispatch();
    bool keptForConsole(const PageProcess& worker) const;
    int busyWorkers() const;
    // The spin of the calls of a page that makes `busy` pages running.
    static std::chrono::microseconds callSpin(int busy);
    std::deque<Waiting>& queueOf(const Waiting& page);
    std::optional<Waiting> nextWaiting(bool consoleOnly);
    static std::optional<Waiting> nextLive(std::deque<Waiting>& queue);
    void boundWait(Clock::time_point due);
    void endLongWaits();
    void finished(PageProcess& worker, WebResponsePtr answer, const QString& why, bool begun);
    void answering(PageProcess& worker, const WebResponse& head, qint64 length);
    void piece(PageProcess& worker, const QByteArray& bytes);
    void ended(PageProcess& worker);
    void logEnded(const QString& page, const QString& why);
    void writeLog(const QString& text);
    // A page's file as the event log names it: its path from the web root.
    QString webPath(const QString& filePath) const;
    static void answerWith(WebResponse& response, int status, const QString& text);

    WebHost& host_;
    QString program_;
    DispatchPtr published_;
    PageFailureLog failures_;
    rpc::ClassRegistry classes_;
    int boardDescriptor_ = -1;
    WriteTurn::Board* board_ = nullptr;
    std::unique_ptr<PageWatch> watch_;
    std::vector<std::unique_ptr<PageProcess>> workers_;
    // The page each worker runs, by slot.
    std::vector<Waiting> running_;
    // The slot of the worker kept for the console's pages.
    int keptSlot_ = -1;
    std::deque<Waiting> consoleWaiting_;
    std::deque<Waiting> waiting_;
    // Fires when the first waiting page has waited its bound.
    QTimer waitBound_;
    QElapsedTimer logWindow_;
    int loggedInWindow_ = 0;
    bool stopping_ = false;
};

} // namespace ov
