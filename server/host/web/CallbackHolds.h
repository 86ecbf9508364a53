#pragma once

#include "server/host/web/WebRequest.h"
#include "server/host/web/WebResponse.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace ov {

class OVWorkstation;

// Held callback requests (/cb/?wsname=...): the request and its open response
// are stored on the named workstation (req, rsp), where whoever holds that
// workstation may answer. A held response ends with 204 when a newer callback
// request of the same workstation replaces it, or when the time-out passes.
class CallbackHolds : public QObject {
    Q_OBJECT
public:
    using FindWorkstation = std::function<std::shared_ptr<OVWorkstation>(const QString& name)>;

    static constexpr int DefaultTimeoutSeconds = 60;

    CallbackHolds(FindWorkstation find, std::chrono::milliseconds timeout, QObject* parent = nullptr);

    void hold(const WebRequestPtr& request, const WebResponsePtr& response);

    // Ends a held response that nobody answered; one already answered stays as it is.
    static void release(WebResponse& response);

private:
    void endLater(const WebResponsePtr& response);

    FindWorkstation find_;
    std::chrono::milliseconds timeout_;
};

} // namespace ov
