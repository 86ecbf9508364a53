#pragma once

#include "server/host/pages/LateJobFilter.h"
#include "server/host/pages/PageCompiler.h"
#include "server/host/pages/ScriptContext.h"
#include "server/host/web/PageRunner.h"

#include <chrono>
#include <cstddef>
#include <memory>

namespace ov {

class PageResponse;
class WebHost;

// Runs the pages (.asp) of the web host: each compiled once into a script
// function, cached, and run in one script engine with fresh Request, Response
// and Server objects, the published object "Orvane" and the global
// OVAccessCode. A page that fails, runs longer than [WebHost]
// ScriptTimeoutSeconds, makes the process grow by more than [WebHost]
// ScriptHeapLimitMB or writes more than the output limit answers 500 with a
// fixed text; the cause goes to standard error, never into the response.
// Nothing a page leaves behind survives into the next page: the engine is
// cleaned after each, and replaced when it cannot be; the memory a stopped or
// large page took is collected and given back.
class PageEngine : public PageRunner {
public:
    static constexpr int DefaultScriptTimeoutSeconds = 5;
    static constexpr int DefaultScriptHeapLimitMB = 256;
    static constexpr const char* ScriptObjectName = "Orvane";
    static constexpr const char* ErrorText = "The page could not be shown.";

    explicit PageEngine(WebHost& host);
    ~PageEngine() override;

    void runPage(const QString& filePath, WebRequest& request, WebResponse& response) override;

private:
    // How a run went: why it failed (empty when it did not), whether the
    // engine could be cleaned after it, and what it cost.
    struct RunResult {
        QString failure;
        bool clean = false;
        ScriptWatchdog::Stop stop = ScriptWatchdog::Stop::None;
        std::size_t growth = 0;
        std::size_t memoryLimit = 0;
    };

    RunResult runScript(std::shared_ptr<const CachedPage> page, const QString& filePath, WebRequest& request,
                        const std::shared_ptr<PageResponse>& pageResponse);
    std::shared_ptr<const CachedPage> pageFor(const QString& filePath);
    void setGlobals(const DispatchPtr& pageRequest, const DispatchPtr& pageResponse, const DispatchPtr& server);
    void giveBackMemory(const RunResult& result);
    // The cause of a failed run for the log; empty when the page ran through.
    QString failureOf(const CachedPage& page, const QJSValue& outcome, ScriptWatchdog::Stop stop,
                      const PageResponse& response) const;
    static void answerError(WebResponse& response);
    static void log(const QString& text);
    static std::chrono::milliseconds scriptTimeout();
    static std::size_t scriptHeapLimit();

    WebHost& host_;
    PageCompiler compiler_;
    LateJobFilter lateJobs_;
    std::unique_ptr<ScriptContext> scripts_;
};

} // namespace ov
