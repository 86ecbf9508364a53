#include "server/host/pages/PageEngine.h"

#include "common/settings/RegistryModule.h"
#include "server/host/AccessCode.h"
#include "server/host/pages/PageOutput.h"
#include "server/host/pages/PageRequest.h"
#include "server/host/pages/PageResponse.h"
#include "server/host/pages/PageServer.h"
#include "server/host/web/WebHost.h"
#include "server/host/web/WebRequest.h"
#include "server/host/web/WebResponse.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

constexpr int StatusServerError = 500;

QString resourceText(const QString& name)
{
    QFile file(name);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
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

PageEngine::PageEngine(WebHost& host) : host_(host), compiler_(host.root()), bridge_(engine_), watchdog_(engine_)
{
    QJSEngine::setObjectOwnership(&literals_, QJSEngine::CppOwnership);
    const QJSValue literalFunction = engine_.evaluate(u"(function (writer) { return function (n) { writer.write(n); }; })"_s);
    QJSValue global = engine_.globalObject();
    global.setProperty(u"__ovLiteral"_s, literalFunction.call({engine_.newQObject(&literals_)}));
    global.setProperty(u"ref"_s, bridge_.refFunction());
    // The objects of a request are globals from the start, so that a run
    // changes their values only: taking globals away and adding them again
    // costs the engine far more than the page itself.
    for (const QString& name : pageGlobals())
        global.setProperty(name, QJSValue());
    runtime_ = engine_.evaluate(resourceText(u":/pages/PageRuntime.js"_s), u"runtime"_s);
}

PageEngine::~PageEngine() = default;

void PageEngine::runPage(const QString& filePath, WebRequest& request, WebResponse& response)
{
    const auto page = pageFor(filePath);
    if (!page) {
        answerError(response);
        return;
    }
    PageOutput output;
    auto pageResponse = std::make_shared<PageResponse>(output, [this] { engine_.setInterrupted(true); });
    setGlobals(std::make_shared<PageRequest>(request), pageResponse,
               std::make_shared<PageServer>(compiler_.root(), QFileInfo(filePath).absolutePath()));
    literals_.begin(&page->page.literals, pageResponse.get());

    watchdog_.arm(scriptTimeout());
    const QJSValue outcome = runtime_.property(u"run"_s).call({page->function});
    const bool timedOut = watchdog_.disarm();
    engine_.setInterrupted(false);

    literals_.finish();
    const QString failure = failureOf(*page, outcome, timedOut, *pageResponse);
    clearGlobals();
    if (!failure.isEmpty()) {
        log(failure);
        answerError(response);
        return;
    }
    pageResponse->applyTo(response);
    response.end();
}

std::shared_ptr<const CachedPage> PageEngine::pageFor(const QString& filePath)
{
    if (auto cached = cache_.find(filePath))
        return cached;
    QString error;
    auto compiled = compiler_.compile(filePath, &error);
    if (!compiled) {
        log(error);
        return nullptr;
    }
    auto page = std::make_shared<CachedPage>();
    page->page = std::move(*compiled);
    page->function = engine_.evaluate(page->page.script, filePath);
    if (page->function.isError()) {
        log(page->page.describe(page->function.property(u"lineNumber"_s).toInt()) + u": "_s
            + page->function.toString());
        return nullptr;
    }
    cache_.store(filePath, page);
    return page;
}

void PageEngine::setGlobals(const DispatchPtr& pageRequest, const DispatchPtr& pageResponse, const DispatchPtr& server)
{
    QJSValue global = engine_.globalObject();
    global.setProperty(u"Request"_s, bridge_.wrap(pageRequest));
    global.setProperty(u"Response"_s, bridge_.wrap(pageResponse));
    global.setProperty(u"Server"_s, bridge_.wrap(server));
    global.setProperty(QString::fromLatin1(ScriptObjectName),
                       bridge_.wrap(host_.publishedObject(QString::fromLatin1(ScriptObjectName))));
    global.setProperty(u"OVAccessCode"_s, AccessCode::stored());
}

void PageEngine::clearGlobals()
{
    runtime_.property(u"restoreGlobals"_s).call();
    bridge_.release();
}

QString PageEngine::failureOf(const CachedPage& page, const QJSValue& outcome, bool timedOut,
                              const PageResponse& response) const
{
    const QString file = page.page.files.value(0);
    if (response.isOverLimit())
        return file + u": the page wrote more than the output limit"_s;
    if (outcome.isError() && timedOut)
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
    response.setStatus(StatusServerError);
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
    bool ok = false;
    const int seconds = RegistryModule::GetRegSetting(u"WebHost"_s, u"ScriptTimeoutSeconds"_s,
                                                      QString::number(DefaultScriptTimeoutSeconds))
                            .trimmed()
                            .toInt(&ok);
    return std::chrono::seconds(ok && seconds > 0 ? seconds : DefaultScriptTimeoutSeconds);
}

} // namespace ov
