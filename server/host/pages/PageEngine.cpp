#include "server/host/pages/PageEngine.h"

#include "common/settings/RegistryModule.h"
#include "server/host/connection/AccessCode.h"
#include "server/host/pages/PageOutput.h"
#include "server/host/pages/PageRequest.h"
#include "server/host/pages/PageResponse.h"
#include "server/host/pages/PageServer.h"
#include "server/host/pages/ResidentMemory.h"
#include "server/host/web/WebHost.h"
#include "server/host/web/WebRequest.h"
#include "server/host/web/HttpStatus.h"
#include "server/host/web/WebResponse.h"

#include <QFileInfo>
#include <QTextStream>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

constexpr std::size_t Megabyte = std::size_t(1024) * 1024;

int positiveSetting(const QString& name, int fallback)
{
    bool ok = false;
    const int value = RegistryModule::GetRegSetting(u"WebHost"_s, name, QString::number(fallback)).trimmed().toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

// The line of the page script where a thrown error started: the first frame
// of its stack in that script, else the line the error names.
int scriptLineOf(const QJSValue& error, const QString& scriptName)
{
    const QStringList frames = error.property(u"stack"_s).toString().split(u'\n');
    for (const QString& frame : frames) {
        const qsizetype colon = frame.lastIndexOf(u':');
        if (colon > 0 && frame.left(colon).endsWith(scriptName))
            return frame.mid(colon + 1).toInt();
    }
    return error.property(u"lineNumber"_s).toInt();
}

QStringList pageGlobals()
{
    return {u"Request"_s, u"Response"_s, u"Server"_s, QString::fromLatin1(PageEngine::ScriptObjectName), u"OVAccessCode"_s};
}

} // namespace

PageEngine::PageEngine(WebHost& host)
    : host_(host), compiler_(host.root()), scripts_(std::make_unique<ScriptContext>(pageGlobals()))
{
}

PageEngine::~PageEngine() = default;

void PageEngine::runPage(const QString& filePath, WebRequest& request, WebResponse& response)
{
    auto page = pageFor(filePath);
    if (!page) {
        answerError(response);
        return;
    }
    PageOutput output;
    const auto pageResponse = std::make_shared<PageResponse>(output, [this] { scripts_->engine().setInterrupted(true); });
    // The page goes in whole: nothing of the engine that ran it is held here
    // when that engine is replaced.
    const RunResult result = runScript(std::move(page), filePath, request, pageResponse);
    scripts_->bridge().release();
    if (!result.clean)
        scripts_ = std::make_unique<ScriptContext>(pageGlobals());
    giveBackMemory(result);
    if (!result.failure.isEmpty()) {
        log(result.failure);
        answerError(response);
        return;
    }
    pageResponse->applyTo(response);
    response.end();
}

PageEngine::RunResult PageEngine::runScript(std::shared_ptr<const CachedPage> page, const QString& filePath,
                                            WebRequest& request, const std::shared_ptr<PageResponse>& pageResponse)
{
    RunResult result;
    setGlobals(std::make_shared<PageRequest>(request), pageResponse,
               std::make_shared<PageServer>(compiler_.root(), QFileInfo(filePath).absolutePath()));
    scripts_->literals().begin(&page->page.literals, pageResponse.get());

    ScriptWatchdog& watchdog = scripts_->watchdog();
    result.memoryLimit = scriptHeapLimit();
    watchdog.arm(scriptTimeout(), result.memoryLimit);
    const QJSValue outcome = scripts_->run(page->function);
    scripts_->literals().finish();
    // Response.End stops the script by interrupting it.
    scripts_->engine().setInterrupted(false);
    // Putting back what the page changed runs watched too. After a stop the
    // engine is not cleaned but replaced: what the page left may be too much
    // to take away in time.
    const bool stoppedEarly = watchdog.stopped() != ScriptWatchdog::Stop::None;
    result.clean = !stoppedEarly && scripts_->restore();
    result.stop = watchdog.disarm();
    result.growth = watchdog.lastGrowth();
    watchdog.clearStop();

    result.failure = failureOf(*page, outcome, result.stop, *pageResponse);
    if (!result.clean && result.stop == ScriptWatchdog::Stop::None)
        log(page->page.files.value(0) + u": the page left a change that cannot be undone; the script engine is renewed"_s);
    return result;
}

void PageEngine::giveBackMemory(const RunResult& result)
{
    // A page well below the limit leaves its garbage to the engine's own
    // collection; one that came near it, or was stopped, gives it back now.
    // A replaced engine has taken its memory with it.
    if (result.clean && result.stop == ScriptWatchdog::Stop::None && result.growth < result.memoryLimit / 4)
        return;
    if (result.clean)
        scripts_->engine().collectGarbage();
    ResidentMemory::giveBack();
}

std::shared_ptr<const CachedPage> PageEngine::pageFor(const QString& filePath)
{
    if (auto cached = scripts_->cache().find(filePath))
        return cached;
    Expected<CompiledPage> compiled = compiler_.compile(filePath);
    if (!compiled) {
        log(compiled.error().description);
        return nullptr;
    }
    auto page = std::make_shared<CachedPage>();
    page->page = std::move(compiled.value());
    page->function = scripts_->compile(page->page.script, filePath);
    if (page->function.isError()) {
        log(page->page.describe(page->function.property(u"lineNumber"_s).toInt()) + u": "_s
            + page->function.toString());
        return nullptr;
    }
    scripts_->cache().store(filePath, page);
    return page;
}

void PageEngine::setGlobals(const DispatchPtr& pageRequest, const DispatchPtr& pageResponse, const DispatchPtr& server)
{
    ScriptBridge& bridge = scripts_->bridge();
    QJSValue global = scripts_->engine().globalObject();
    global.setProperty(u"Request"_s, bridge.wrap(pageRequest));
    global.setProperty(u"Response"_s, bridge.wrap(pageResponse));
    global.setProperty(u"Server"_s, bridge.wrap(server));
    global.setProperty(QString::fromLatin1(ScriptObjectName),
                       bridge.wrap(host_.publishedObject(QString::fromLatin1(ScriptObjectName))));
    global.setProperty(u"OVAccessCode"_s, AccessCode::stored());
}

QString PageEngine::failureOf(const CachedPage& page, const QJSValue& outcome, ScriptWatchdog::Stop stop,
                              const PageResponse& response) const
{
    const QString file = page.page.files.value(0);
    if (response.isOverLimit())
        return file + u": the page wrote more than the output limit"_s;
    if (stop == ScriptWatchdog::Stop::Memory)
        return file + u": the page used more memory than its limit and was stopped"_s;
    if (stop == ScriptWatchdog::Stop::Time)
        return file + u": the page ran longer than its time-out and was stopped"_s;
    if (outcome.isError() && !response.isEnded())
        return file + u": "_s + outcome.toString();
    if (outcome.isObject() && !outcome.isError()) {
        const QJSValue thrown = outcome.property(u"thrown"_s);
        return page.page.describe(scriptLineOf(thrown, QFileInfo(file).fileName())) + u": "_s + thrown.toString();
    }
    return {};
}

void PageEngine::answerError(WebResponse& response)
{
    response.setStatus(HttpStatus::InternalServerError);
    response.setContentType(u"text/plain; charset=utf-8"_s);
    response.write(QByteArray(ErrorText));
    response.end();
}

void PageEngine::log(const QString& text)
{
    QTextStream(stderr) << "OV Server: page error: " << text << Qt::endl;
}

std::chrono::milliseconds PageEngine::scriptTimeout()
{
    return std::chrono::seconds(positiveSetting(u"ScriptTimeoutSeconds"_s, DefaultScriptTimeoutSeconds));
}

std::size_t PageEngine::scriptHeapLimit()
{
    return std::size_t(positiveSetting(u"ScriptHeapLimitMB"_s, DefaultScriptHeapLimitMB)) * Megabyte;
}

} // namespace ov
