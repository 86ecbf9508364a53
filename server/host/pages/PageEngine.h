#pragma once

#include "server/host/pages/LiteralWriter.h"
#include "server/host/pages/PageCache.h"
#include "server/host/pages/PageCompiler.h"
#include "server/host/pages/ScriptBridge.h"
#include "server/host/pages/ScriptWatchdog.h"
#include "server/host/web/PageRunner.h"

#include <QJSEngine>

#include <chrono>

namespace ov {

class PageResponse;
class WebHost;

// Runs the pages (.asp) of the web host: each compiled once into a script
// function, cached, and run in one script engine with fresh Request, Response
// and Server objects, the published object "Orvane" and the global
// OVAccessCode. A page that fails, runs longer than [WebHost]
// ScriptTimeoutSeconds or writes more than the output limit answers 500 with a
// fixed text; the cause goes to standard error, never into the response.
// Nothing a page leaves in the globals survives into the next page.
class PageEngine : public PageRunner {
public:
    static constexpr int DefaultScriptTimeoutSeconds = 5;
    static constexpr const char* ScriptObjectName = "Orvane";
    static constexpr const char* ErrorText = "The page could not be shown.";

    explicit PageEngine(WebHost& host);
    ~PageEngine() override;

    void runPage(const QString& filePath, WebRequest& request, WebResponse& response) override;

private:
    std::shared_ptr<const CachedPage> pageFor(const QString& filePath);
    void setGlobals(const DispatchPtr& pageRequest, const DispatchPtr& pageResponse, const DispatchPtr& server);
    void clearGlobals();
    // The cause of a failed run for the log; empty when the page ran through.
    QString failureOf(const CachedPage& page, const QJSValue& outcome, bool timedOut, const PageResponse& response) const;
    static void answerError(WebResponse& response);
    static void log(const QString& text);
    static std::chrono::milliseconds scriptTimeout();

    WebHost& host_;
    PageCompiler compiler_;
    QJSEngine engine_;
    ScriptBridge bridge_;
    LiteralWriter literals_;
    QJSValue runtime_;
    PageCache cache_;
    ScriptWatchdog watchdog_;
};

} // namespace ov
