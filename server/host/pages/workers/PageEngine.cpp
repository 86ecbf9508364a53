/*
 * Takes pages from the loop, has them run on worker threads and sends their answers from the loop
 * again. runPage gathers what a page needs into a job, defers the response and posts the job; the
 * worker's callback goes to answered, which queues the answer under answersMutex_ and wakes the
 * loop, where deliverAnswers fills in and ends the response. Once stop has reset workers_, runPage
 * answers 503 at once.
 */
#include "server/host/pages/workers/PageEngine.h"

#include "common/settings/RegistryModule.h"
#include "server/host/connection/AccessCode.h"
#include "server/host/pages/channel/LoopSteps.h"
#include "server/host/pages/channel/PageHost.h"
#include "server/host/pages/workers/PageWorkers.h"
#include "server/host/web/HttpStatus.h"
#include "server/host/web/WebHost.h"
#include "server/host/web/WebRequest.h"
#include "server/host/web/WebResponse.h"

#include <algorithm>
#include <atomic>

namespace ov {

namespace {

using namespace Qt::StringLiterals;

constexpr std::size_t Megabyte = std::size_t(1024) * 1024;

int positiveIn(const SettingsSection& webHost, const QString& name, int fallback)
{
    bool ok = false;
    const int value = webHost.value(name, QString::number(fallback)).trimmed().toInt(&ok);
    // Text that is no number, zero and negative values all give the fallback; " 8 " gives 8, as
    // the value is trimmed first.
    return ok && value > 0 ? value : fallback;
}

int positiveSetting(const QString& name, int fallback)
{
    return positiveIn(RegistryModule::GetRegSection(u"WebHost"_s), name, fallback);
}

std::chrono::milliseconds timeoutIn(const SettingsSection& webHost)
{
    return std::chrono::seconds(positiveIn(webHost, u"ScriptTimeoutSeconds"_s, PageEngine::DefaultScriptTimeoutSeconds));
}

std::chrono::milliseconds waitIn(const SettingsSection& webHost)
{
    return std::chrono::seconds(positiveIn(webHost, u"PageWaitSeconds"_s, PageEngine::DefaultPageWaitSeconds));
}

std::size_t heapLimitIn(const SettingsSection& webHost)
{
    // Multiplied as std::size_t: 256 gives 268435456 bytes, while 2048 would already pass the
    // range of an int.
    return std::size_t(positiveIn(webHost, u"ScriptHeapLimitMB"_s, PageEngine::DefaultScriptHeapLimitMB)) * Megabyte;
}

} // namespace

// Members are built in the order the class declares them, whatever the order here. workers_ must
// stay last there: the pool is given compiler_ and steps_, and its callbacks use the answer queue.
PageEngine::PageEngine(WebHost& host)
    : host_(host), compiler_(host.root()), steps_(LoopSteps::create()),
      workers_(std::make_unique<PageWorkers>(pageWorkers(), compiler_, steps_))
{
}

PageEngine::~PageEngine()
{
    stop();
}

void PageEngine::stop()
{
    // A worker waiting for a step hears the refusal; then the workers stop,
    // and the answers of the pages they ended go out before the connections
    // close.
    steps_->close();
    workers_.reset();
    // Called directly: the answers queued during the reset have only asked for a wake, and this
    // does not wait for the loop to act on it.
    deliverAnswers();
}

void PageEngine::runPage(const QString& filePath, const WebRequestPtr& request, const WebResponsePtr& response)
{
    if (!workers_) {
        response->setStatus(HttpStatus::ServiceUnavailable);
        return;
    }
    // Shared by the response's callback and the job, so it lasts as long as either; atomic because
    // the loop sets it while a worker may read it.
    auto clientGone = std::make_shared<std::atomic<bool>>(false);
    response->setOnClientGone([clientGone] { clientGone->store(true); });
    // The settings and the published object are read here, on the loop.
    PageJob job;
    job.filePath = filePath;
    job.request = request;
    job.published = host_.publishedObject(QString::fromLatin1(ScriptObjectName));
    job.host = std::make_shared<PageHost>([published = job.published] { return published; }, failures_);
    job.accessCode = AccessCode::stored();
    // The class name is needed: the local variable already hides the function of the same name.
    const Limits limits = PageEngine::limits();
    job.timeLimit = limits.timeLimit;
    job.memoryLimit = limits.memoryLimit;
    job.clientGone = std::move(clientGone);
    response->defer();
    // The loop's response (it holds the connection) is handed back to the
    // loop with the answer, never copied on the worker: it ends on the loop.
    workers_->post(std::move(job), [this, loopResponse = WebResponsePtr(response)](WebResponsePtr answer) mutable {
        // Good for one call only, as the move leaves loopResponse null.
        answered({std::move(loopResponse), std::move(answer)});
    });
}

void PageEngine::answered(Answered answered)
{
    bool wake = false;
    {
        std::lock_guard lock(answersMutex_);
        // Only the first answer in an empty queue wakes the loop. Three answers that come before
        // the loop gets there cost one wake and go out as one batch; after the swap the queue is
        // empty, so the next answer wakes again.
        wake = answers_.empty();
        answers_.push_back(std::move(answered));
    }
    if (wake)
        answersWake_.wake();
}

void PageEngine::deliverAnswers()
{
    std::vector<Answered> batch;
    {
        std::lock_guard lock(answersMutex_);
        // Only the swap is under the lock, so workers can queue answers while this batch is being
        // sent.
        batch.swap(answers_);
    }
    for (const Answered& item : batch) {
        item.response->setDeferred(false);
        if (item.answer)
            deliver(item.answer, *item.response);
        else
            item.response->end();
    }
}

void PageEngine::deliver(const WebResponsePtr& answer, WebResponse& response)
{
    response.setStatus(answer->status());
    for (const auto& [name, value] : answer->headers())
        response.setHeader(name, value);
    response.write(answer->body());
    response.end();
}

int PageEngine::pageWorkers()
{
    // A setting of 40 gives 16 workers, and an unusable one gives the default of 4.
    return std::min(positiveSetting(u"PageWorkers"_s, DefaultPageWorkers), MostPageWorkers);
}

std::chrono::milliseconds PageEngine::scriptTimeout()
{
    return timeoutIn(RegistryModule::GetRegSection(u"WebHost"_s));
}

std::chrono::milliseconds PageEngine::pageWait()
{
    return waitIn(RegistryModule::GetRegSection(u"WebHost"_s));
}

std::size_t PageEngine::scriptHeapLimit()
{
    return heapLimitIn(RegistryModule::GetRegSection(u"WebHost"_s));
}

PageEngine::Limits PageEngine::limits()
{
    const SettingsSection webHost = RegistryModule::GetRegSection(u"WebHost"_s);
    // The order must follow the fields of Limits: the time limit and the wait have the same type,
    // so swapping them would still compile.
    return {timeoutIn(webHost), heapLimitIn(webHost), waitIn(webHost)};
}

} // namespace ov
