#include "server/host/pages/PageEngine.h"

#include "common/settings/RegistryModule.h"
#include "server/host/connection/AccessCode.h"
#include "server/host/pages/LoopSteps.h"
#include "server/host/pages/PageWorkers.h"
#include "server/host/web/WebHost.h"
#include "server/host/web/WebRequest.h"
#include "server/host/web/WebResponse.h"

#include <algorithm>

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

} // namespace

PageEngine::PageEngine(WebHost& host)
    : host_(host), compiler_(host.root()), steps_(LoopSteps::create()),
      workers_(std::make_unique<PageWorkers>(pageWorkers(), compiler_, steps_))
{
}

PageEngine::~PageEngine()
{
    // A worker waiting for a step hears the refusal; then the workers stop.
    steps_->close();
    workers_.reset();
}

void PageEngine::runPage(const QString& filePath, const WebRequestPtr& request, const WebResponsePtr& response)
{
    // The settings and the published object are read here, on the loop.
    PageJob job{filePath,
                request,
                host_.publishedObject(QString::fromLatin1(ScriptObjectName)),
                AccessCode::stored(),
                scriptTimeout(),
                scriptHeapLimit()};
    response->defer();
    workers_->post(std::move(job), [this, response](WebResponsePtr answer) mutable {
        QMetaObject::invokeMethod(
            &answers_, [response = std::move(response), answer = std::move(answer)] {
                response->setDeferred(false);
                deliver(answer, *response);
            },
            Qt::QueuedConnection);
    });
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
    return std::min(positiveSetting(u"PageWorkers"_s, DefaultPageWorkers), MostPageWorkers);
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
