#pragma once

#include "server/datastore/StatementStop.h"
#include "server/host/pages/engine/PageCompiler.h"
#include "server/host/pages/workers/PageFailureLog.h"
#include "server/host/pages/workers/PageJob.h"
#include "server/host/pages/engine/RunningPages.h"
#include "server/host/pages/engine/ScriptContext.h"
#include "server/host/pages/engine/WorkerDatabase.h"
#include "server/host/web/WebResponse.h"

#include <memory>
#include <mutex>

namespace ov {

class PageMemory;
class PageResponse;

// What one thread of the page pool holds across pages, made and used on that
// thread only: its script engine (renewed when a page leaves it unclean), its
// connection to the server's database, and the flag that stops its
// statements. run() runs one page and gives back its answer, complete, for the
// loop to send.
class PageWorker {
public:
    // A page that grew the worker by this much leaves no garbage behind: the
    // engine collects it and the heap's free memory goes back to the system
    // once the worker has waited IdleBeforeGiveBackMs for its next page. A
    // page that comes sooner finds that memory still in place (a run of
    // reports does not fault it in again each page). A page that grew it by
    // GiveBackAtOnceGrowth or more, or was stopped, gives it back before the
    // next page, whenever that comes.
    static constexpr std::size_t GiveBackGrowth = std::size_t(8) << 20;
    static constexpr std::size_t GiveBackAtOnceGrowth = std::size_t(32) << 20;
    static constexpr int IdleBeforeGiveBackMs = 1000;

    // running: the pool's pages, which this worker's page joins while it runs.
    PageWorker(const PageCompiler& compiler, std::shared_ptr<LoopSteps> steps, RunningPages& running);
    PageWorker(const PageWorker&) = delete;
    PageWorker& operator=(const PageWorker&) = delete;

    WebResponsePtr run(const PageJob& job);
    // The data store's connection is kept between pages (WorkerDatabase):
    // for a pool whose idle wait looks at mustLetGo() and calls letGo().
    void keepConnectionBetweenPages() { database_.keepBetweenPages(); }
    bool mustLetGo() const { return database_.mustLetGo(); }
    void letGo() { database_.letGo(); }
    // For the pool's idle wait: whether a page left memory to give back once
    // the worker has been idle IdleBeforeGiveBackMs, and the giving.
    bool owesMemory() const { return owesMemory_; }
    void giveBackOwedMemory();
    // From any thread: the page running now stops at its next step.
    void interrupt();

    static QStringList pageGlobals();

private:
    // Why a run failed: the kind, the file and line where that is known
    // (else the page's file), and the cause.
    struct Failed {
        PageFailureLog::Reason reason = PageFailureLog::Reason::UncaughtError;
        QString where;
        QString text;
        bool isSet() const { return !text.isEmpty(); }
        QString line() const { return where.isEmpty() ? text : where + QStringLiteral(": ") + text; }
    };

    // How a run went: why it failed (unset when it did not), whether the
    // engine could be cleaned after it, and what it cost.
    struct RunResult {
        Failed failure;
        bool clean = false;
        ScriptWatchdog::Stop stop = ScriptWatchdog::Stop::None;
        std::size_t growth = 0;
        std::size_t memoryLimit = 0;
    };

    RunResult runScript(const PageJob& job, const std::shared_ptr<PageResponse>& pageResponse, PageMemory& memory);
    // The page's function, compiled in this worker's engine or found in its
    // cache; null with the cause in `failure` when it does not compile.
    std::shared_ptr<const CachedPage> pageFor(const QString& filePath, Failed& failure);
    void setGlobals(const PageJob& job, const DispatchPtr& pageResponse);
    void giveBackMemory(const RunResult& result);
    void renewScripts();
    // Why a run was stopped from outside the script (a limit, a refusal);
    // empty when it was not.
    Failed limitFailure(const QString& where, ScriptWatchdog::Stop stop, const PageResponse& response) const;
    // The cause of a failed run for the log; unset when the page ran through.
    Failed failureOf(const CachedPage& page, const QJSValue& outcome, const PageResponse& response) const;
    QString stoppedAt(const CachedPage& page, const QJSValue& outcome) const;
    // Standard error and the server (the event log, within its bound) are told of a failure.
    void report(const QString& filePath, const Failed& failure);
    // A path from the web root, as a page is asked for.
    QString webPath(const QString& text) const;

    const PageCompiler& compiler_;
    std::shared_ptr<LoopSteps> steps_;
    RunningPages& running_;
    StatementStop::Flag stop_{false};
    StatementStop::Scope followStop_{stop_};
    WorkerDatabase database_;
    // Guards the swap of scripts_ against interrupt() from another thread.
    std::mutex scriptsMutex_;
    std::unique_ptr<ScriptContext> scripts_;
    bool stopping_ = false;
    bool owesMemory_ = false;
};

} // namespace ov
