#include "server/host/pages/workers/PageWorker.h"

#include "server/datastore/CountedResource.h"
#include "server/host/pages/channel/LoopDispatch.h"
#include "server/host/pages/workers/PageEngine.h"
#include "server/host/pages/engine/PageGateway.h"
#include "server/host/pages/engine/PageMemory.h"
#include "server/host/pages/engine/PageOutput.h"
#include "server/host/pages/engine/PageRequest.h"
#include "server/host/pages/engine/PageResponse.h"
#include "server/host/pages/engine/PageServer.h"
#include "server/host/pages/engine/ResidentMemory.h"
#include "server/host/web/HttpStatus.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include <optional>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

// The line of the page script a stack is at: its first frame in that
// script; 0 when none is.
int scriptLineOf(const QString& stack, const QString& scriptName)
{
    const QStringList frames = stack.split(u'\n');
    for (const QString& frame : frames) {
        const qsizetype colon = frame.lastIndexOf(u':');
        if (colon > 0 && frame.left(colon).endsWith(scriptName))
            return frame.mid(colon + 1).toInt();
    }
    return 0;
}

// The line of the page script where a thrown error started: the first frame
// of its stack in that script, else the line the error names.
int scriptLineOf(const QJSValue& error, const QString& scriptName)
{
    const int line = scriptLineOf(error.property(u"stack"_s).toString(), scriptName);
    if (line > 0)
        return line;
    return error.property(u"lineNumber"_s).toInt();
}

// Where in the page a thrown error started ("file:line"), when it tells.
std::optional<QString> lineOf(const CachedPage& page, const QJSValue& outcome)
{
    if (!outcome.isObject())
        return std::nullopt;
    const QJSValue thrown = outcome.isError() ? outcome : outcome.property(u"thrown"_s);
    const int line = scriptLineOf(thrown, QFileInfo(page.page.files.value(0)).fileName());
    if (line <= 0)
        return std::nullopt;
    return page.page.describe(line);
}

void log(const QString& text)
{
    QTextStream(stderr) << "OV Server: page error: " << text << Qt::endl;
}

WebResponsePtr errorAnswer()
{
    auto answer = std::make_shared<WebResponse>();
    answer->setStatus(HttpStatus::InternalServerError);
    answer->setContentType(u"text/plain; charset=utf-8"_s);
    answer->write(QByteArray(PageEngine::ErrorText));
    return answer;
}

} // namespace

PageWorker::PageWorker(const PageCompiler& compiler, std::shared_ptr<LoopSteps> steps, RunningPages& running)
    : compiler_(compiler), steps_(std::move(steps)), running_(running), database_(steps_)
{
    renewScripts();
}

QStringList PageWorker::pageGlobals()
{
    return {u"Request"_s, u"Response"_s, u"Server"_s, QString::fromLatin1(PageEngine::ScriptObjectName), u"OVAccessCode"_s};
}

void PageWorker::renewScripts()
{
    auto fresh = std::make_unique<ScriptContext>(pageGlobals(), stop_);
    std::lock_guard lock(scriptsMutex_);
    scripts_ = std::move(fresh);
    if (stopping_)
        scripts_->engine().setInterrupted(true);
}

void PageWorker::interrupt()
{
    std::lock_guard lock(scriptsMutex_);
    stopping_ = true;
    stop_.store(true);
    if (scripts_)
        scripts_->engine().setInterrupted(true);
}

WebResponsePtr PageWorker::run(const PageJob& job)
{
    PageOutput output;
    ScriptContext* scripts = scripts_.get();
    const auto pageResponse = std::make_shared<PageResponse>(output, [scripts] { scripts->engine().setInterrupted(true); });
    database_.setHost(job.host);
    PageMemory memory(scripts_->engine(), output);
    const RunningPages::Entry running(running_, memory);
    const RunResult result = runScript(job, pageResponse, memory);
    scripts_->bridge().release();
    // Once the script holds none of them, the page's connections close.
    database_.endPage(job.filePath);
    if (result.failure.isSet())
        report(job.filePath, result.failure);
    database_.setHost(nullptr);
    // What the engine left for the event loop (the reactions of settled
    // promises) would run after the page, outside its limits: it is dropped.
    QCoreApplication::removePostedEvents(nullptr);
    if (!result.clean)
        renewScripts();
    giveBackMemory(result);
    if (result.failure.isSet())
        return errorAnswer();
    auto answer = std::make_shared<WebResponse>();
    pageResponse->applyTo(*answer);
    return answer;
}

// The page is compiled and run under its limits, and whatever happened, what
// it changed is put back before the next page. Nothing of the engine that
// ran it is held here when that engine is replaced.
PageWorker::RunResult PageWorker::runScript(const PageJob& job, const std::shared_ptr<PageResponse>& pageResponse,
                                            PageMemory& memory)
{
    RunResult result;
    scripts_->refusal().clear();
    ScriptWatchdog& watchdog = scripts_->watchdog();
    result.memoryLimit = job.memoryLimit;
    // The rows of the recordsets the page opens count as its own.
    const CountedResource::Scope rows(memory.rows());
    scripts_->bridge().setMemory(&memory);
    watchdog.arm(job.timeLimit, result.memoryLimit, &memory, &running_);
    Failed compileFailure;
    const std::shared_ptr<const CachedPage> page = pageFor(job.filePath, compileFailure);
    QJSValue outcome;
    if (page) {
        setGlobals(job, pageResponse);
        scripts_->literals().begin(&page->page.literals, pageResponse.get());
        outcome = scripts_->run(page->function);
        scripts_->literals().finish();
    }
    // Response.End and a refusal stop the script by interrupting it.
    scripts_->engine().setInterrupted(false);
    // Putting back what the page changed runs watched too. After a stop the
    // engine is not cleaned but replaced: what the page left may be too much
    // to take away in time.
    const bool stoppedEarly = watchdog.stopped() != ScriptWatchdog::Stop::None;
    result.clean = !stoppedEarly && scripts_->restore();
    result.stop = watchdog.disarm();
    scripts_->bridge().setMemory(nullptr);
    result.growth = watchdog.lastGrowth();
    watchdog.clearStop();

    const QString file = page ? page->page.files.value(0) : job.filePath;
    result.failure = limitFailure(page ? stoppedAt(*page, outcome) : file, result.stop, *pageResponse);
    if (!result.failure.isSet())
        result.failure = page ? failureOf(*page, outcome, *pageResponse) : compileFailure;
    if (!result.clean && result.stop == ScriptWatchdog::Stop::None)
        log(file + u": the page left a change that cannot be undone; the script engine is renewed"_s);
    return result;
}

void PageWorker::giveBackMemory(const RunResult& result)
{
    // A small page leaves its garbage to the engine's own collection. A
    // replaced engine has taken its memory with it.
    const bool stopped = !result.clean || result.stop != ScriptWatchdog::Stop::None;
    if (!stopped && result.growth < GiveBackGrowth)
        return;
    if (!stopped && result.growth < GiveBackAtOnceGrowth) {
        owesMemory_ = true;
        return;
    }
    if (result.clean)
        scripts_->engine().collectGarbage();
    ResidentMemory::giveBack();
    owesMemory_ = false;
}

void PageWorker::giveBackOwedMemory()
{
    if (!owesMemory_)
        return;
    scripts_->engine().collectGarbage();
    ResidentMemory::giveBack();
    owesMemory_ = false;
}

std::shared_ptr<const CachedPage> PageWorker::pageFor(const QString& filePath, Failed& failure)
{
    if (auto cached = scripts_->cache().find(filePath))
        return cached;
    Expected<CompiledPage> compiled = compiler_.compile(filePath);
    if (!compiled) {
        failure = {PageFailureLog::Reason::Syntax, {}, compiled.error().description};
        return nullptr;
    }
    auto page = std::make_shared<CachedPage>();
    page->page = std::move(compiled.value());
    page->function = scripts_->compile(page->page.script, filePath);
    if (page->function.isError()) {
        failure = {PageFailureLog::Reason::Syntax, page->page.describe(page->function.property(u"lineNumber"_s).toInt()),
                   page->function.toString()};
        return nullptr;
    }
    scripts_->cache().store(filePath, page);
    return page;
}

void PageWorker::setGlobals(const PageJob& job, const DispatchPtr& pageResponse)
{
    ScriptBridge& bridge = scripts_->bridge();
    QJSValue global = scripts_->engine().globalObject();
    global.setProperty(u"Request"_s, bridge.wrap(std::make_shared<PageRequest>(*job.request)));
    global.setProperty(u"Response"_s, bridge.wrap(pageResponse));
    global.setProperty(u"Server"_s,
                       bridge.wrap(std::make_shared<PageServer>(compiler_.root(), QFileInfo(job.filePath).absolutePath())));
    DispatchPtr published;
    if (job.published)
        published = std::make_shared<PageGateway>(LoopDispatch::of(job.published, steps_), database_);
    global.setProperty(QString::fromLatin1(PageEngine::ScriptObjectName), bridge.wrap(published));
    global.setProperty(u"OVAccessCode"_s, job.accessCode);
}

PageWorker::Failed PageWorker::limitFailure(const QString& where, ScriptWatchdog::Stop stop,
                                            const PageResponse& response) const
{
    using Reason = PageFailureLog::Reason;
    if (response.isOverLimit())
        return {Reason::Limit, where, u"the page wrote more than the output limit"_s};
    if (stop == ScriptWatchdog::Stop::Memory)
        return {Reason::Limit, where, u"the page used more memory than its limit and was stopped"_s};
    if (stop == ScriptWatchdog::Stop::Time)
        return {Reason::Limit, where, u"the page ran longer than its time-out and was stopped"_s};
    if (!scripts_->refusal().reason().isEmpty())
        return {Reason::Refusal, where, u"the page was stopped: "_s + scripts_->refusal().reason()};
    return {};
}

PageWorker::Failed PageWorker::failureOf(const CachedPage& page, const QJSValue& outcome,
                                         const PageResponse& response) const
{
    const QString file = page.page.files.value(0);
    if (outcome.isError() && !response.isEnded())
        return {PageFailureLog::Reason::UncaughtError, file, outcome.toString()};
    if (outcome.isObject() && !outcome.isError()) {
        const QJSValue thrown = outcome.property(u"thrown"_s);
        const QJSValue number = thrown.property(u"number"_s);
        const QString text = number.isNumber() ? thrown.toString() + u" (number %1)"_s.arg(number.toInt())
                                                : thrown.toString();
        return {PageFailureLog::Reason::UncaughtError, lineOf(page, outcome).value_or(file), text};
    }
    return {};
}

// Where a page stopped from outside its script was: the line it was refused
// at, or the one its stop names, else its file.
QString PageWorker::stoppedAt(const CachedPage& page, const QJSValue& outcome) const
{
    const QString file = page.page.files.value(0);
    const int refusedAt = scriptLineOf(scripts_->refusal().stack(), QFileInfo(file).fileName());
    if (refusedAt > 0)
        return page.page.describe(refusedAt);
    return lineOf(page, outcome).value_or(file);
}

void PageWorker::report(const QString& filePath, const Failed& failure)
{
    log(failure.line());
    database_.reportFailure(webPath(filePath), failure.reason, webPath(failure.where), webPath(failure.text));
}

QString PageWorker::webPath(const QString& text) const
{
    QString root = compiler_.root();
    return root.isEmpty() ? text : QString(text).replace(root, QString());
}

} // namespace ov
