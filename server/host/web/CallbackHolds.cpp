#include "server/host/web/CallbackHolds.h"

#include "server/host/web/HttpStatus.h"

#include "server/sessions/OVWorkstation.h"

#include <QTimer>

namespace ov {

CallbackHolds::CallbackHolds(FindWorkstation find, std::chrono::milliseconds timeout, QObject* parent)
    : QObject(parent), find_(std::move(find)), timeout_(timeout)
{
}

void CallbackHolds::hold(const WebRequestPtr& request, const WebResponsePtr& response)
{
    const std::shared_ptr<OVWorkstation> workstation = find_(request->queryItem(QStringLiteral("wsname")));
    if (!workstation) {
        // Nothing could ever answer it: say so at once.
        response->setStatus(HttpStatus::NotFound);
        response->setHandled();
        response->end();
        return;
    }
    if (auto previous = std::dynamic_pointer_cast<WebResponse>(workstation->rsp))
        release(*previous);
    workstation->req = request;
    workstation->rsp = response;
    response->defer();
    endLater(response);
}

void CallbackHolds::release(WebResponse& response)
{
    if (response.isEnded())
        return;
    // What a page already wrote goes out as it is.
    if (response.body().isEmpty())
        response.setStatus(HttpStatus::NoContent);
    response.end();
}

void CallbackHolds::endLater(const WebResponsePtr& response)
{
    QTimer::singleShot(timeout_, this, [held = std::weak_ptr<WebResponse>(response)] {
        if (const WebResponsePtr response = held.lock())
            release(*response);
    });
}

} // namespace ov
