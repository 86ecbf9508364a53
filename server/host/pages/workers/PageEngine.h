#pragma once

#include "server/host/pages/engine/PageCompiler.h"
#include "server/host/pages/workers/PageFailureLog.h"
#include "server/host/web/PageRunner.h"

#include "server/host/web/LoopWake.h"

#include <QObject>

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace ov {

class LoopSteps;
class PageWorkers;
class WebHost;

// The server runs its pages in worker processes (PageProcesses), each of
// which runs them as this engine does; this runner keeps them on threads of
// one process, as the page tests run them.
//
// Runs the pages (.asp) of the web host beside the server's loop, on a pool
// of [WebHost] PageWorkers threads (PageWorkers): each page compiled once per
// worker into a script function, cached, and run in that worker's script
// engine with fresh Request, Response and Server objects, the published
// object "Orvane" and the global OVAccessCode. A page's call into an object
// the loop owns runs on the loop as one step (LoopSteps, LoopDispatch); its
// data objects read on the worker and write in steps (WorkerDatabase). A page
// that fails, runs longer than [WebHost] ScriptTimeoutSeconds, holds more
// than [WebHost] ScriptHeapLimitMB while it runs (ScriptWatchdog says what a
// page holds) or writes more than the output limit answers 500 with a fixed
// text; the cause goes to standard error, never into the response. Nothing a page leaves
// behind survives into the next page on its worker: the engine is cleaned
// after each, and replaced when it cannot be; the memory a stopped or large
// page took is collected and given back. The answer is sent from the loop.
class PageEngine : public PageRunner {
public:
    // Long enough for a report over a busy month's bills (some 80,000, each
    // field read through the script bridge) on an ordinary machine, even a
    // busy one: a page holds a worker, never the loop, while it runs.
    static constexpr int DefaultScriptTimeoutSeconds = 300;
    static constexpr int DefaultScriptHeapLimitMB = 256;
    static constexpr int DefaultPageWorkers = 4;
    static constexpr int MostPageWorkers = 16;
    // Long enough for a page behind a few ordinary reports; a page that waits
    // longer answers 503, so a burst of slow pages holds no client for minutes.
    static constexpr int DefaultPageWaitSeconds = 60;
    static constexpr const char* ScriptObjectName = "Orvane";
    static constexpr const char* ErrorText = "The page could not be shown.";

    explicit PageEngine(WebHost& host);
    ~PageEngine() override;

    void runPage(const QString& filePath, const WebRequestPtr& request, const WebResponsePtr& response) override;
    // At the server's stop, before the web connections close: the steps of
    // pages still running are refused ("The server is stopping"), the pages
    // are stopped and their workers end; pages not begun are dropped. No
    // page runs afterwards.
    void stop();

    // A page's limits and how long it may wait for a free worker.
    struct Limits {
        std::chrono::milliseconds timeLimit;
        std::size_t memoryLimit;
        std::chrono::milliseconds wait;
    };

    static int pageWorkers();
    // The settings of a page's limits, read on the loop.
    static std::chrono::milliseconds scriptTimeout();
    static std::size_t scriptHeapLimit();
    // How long a page may wait for a free worker, read on the loop.
    static std::chrono::milliseconds pageWait();
    // The three above in one reading of the settings, as each page takes them.
    static Limits limits();
    // A page's answer into the loop's response, which it ends.
    static void deliver(const WebResponsePtr& answer, WebResponse& response);

private:
    // A page's answer and the loop's response it goes to.
    struct Answered {
        WebResponsePtr response;
        WebResponsePtr answer;
    };

    // On a worker: hands the answer to the loop.
    void answered(Answered answered);
    // On the loop: sends the answers handed in.
    void deliverAnswers();

    WebHost& host_;
    PageCompiler compiler_;
    std::shared_ptr<LoopSteps> steps_;
    // The answers come back to the loop through this queue: the loop's
    // responses are handed over under its lock and end on the loop.
    std::mutex answersMutex_;
    std::vector<Answered> answers_;
    LoopWake answersWake_{[this] { deliverAnswers(); }};
    // What the workers' failing pages write to the event log, bounded.
    PageFailureLog failures_;
    std::unique_ptr<PageWorkers> workers_;
};

} // namespace ov
