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
    bool hasCredentials(const WebRequest& request);
    bool localOnly(const RequestPath& path, const WebRequest& request);
    void refuse(WebResponse& response, int status);
    void challenge(WebResponse& response);
    bool answerPull(const RequestPath& path, const WebRequest& request, WebResponse& response);
    void answerIcon(const RequestPath& path, const WebRequest& request, WebResponse& response);

    Parts parts_;
};

} // namespace ov
