#pragma once

#include "server/host/web/WebRequest.h"
#include "server/host/web/WebResponse.h"

#include <QHostAddress>
#include <QList>

#include <functional>

namespace ov {

class CallbackHolds;
class CentralServerAddress;
class PrivilegedUserCheck;
class WebHost;
struct RequestPath;

// Sees every request before the host serves it, in this order: held callbacks
// (/cb/), the credentials of top-level pages, the console's and tray's folders
// (/ovm/, /ovt/: the machine itself or valid credentials), the central
// server's three pulls, icons as PNG (.hic). What it leaves the host serves.
// A request whose credentials need the slow password hash is held until the
// verdict comes back to the loop; the filter then goes on and the host
// finishes it (WebHost::finish), unless its client has gone meanwhile.
class RequestFilter {
public:
    using OwnAddresses = std::function<QList<QHostAddress>()>;

    static constexpr const char* Realm = "Orvane";

    struct Parts {
        WebHost& host;
        CallbackHolds& callbacks;
        PrivilegedUserCheck& credentials;
        CentralServerAddress& centralServer;
        OwnAddresses ownAddresses;
    };

    explicit RequestFilter(Parts parts);

    void filter(const WebRequestPtr& request, const WebResponsePtr& response);

private:
    bool needsCredentials(const RequestPath& path, const WebRequest& request);
    void checkCredentials(const RequestPath& path, const WebRequestPtr& request, const WebResponsePtr& response);
    void resume(const RequestPath& path, const WebRequest& request, WebResponse& response, bool admitted);
    void pass(const RequestPath& path, const WebRequest& request, WebResponse& response);
    bool localOnly(const RequestPath& path, const WebRequest& request);
    void refuse(WebResponse& response, int status);
    void challenge(WebResponse& response);
    bool answerPull(const RequestPath& path, const WebRequest& request, WebResponse& response);
    void answerIcon(const RequestPath& path, const WebRequest& request, WebResponse& response);

    Parts parts_;
};

} // namespace ov
