#include "server/host/web/RequestFilter.h"

#include "server/host/web/HttpStatus.h"

#include "server/host/web/CallbackHolds.h"
#include "server/host/web/CentralServerAddress.h"
#include "server/host/web/IconAsPng.h"
#include "server/host/web/MachineAddresses.h"
#include "server/host/web/PrivilegedUserCheck.h"
#include "server/host/web/RequestPath.h"
#include "server/sync/SynchronizationPulls.h"
#include "server/host/web/WebHost.h"
#include "server/host/web/WebRoot.h"

#include <pugixml.hpp>

namespace ov {

namespace {

using namespace Qt::StringLiterals;


using Pull = QString (SynchronizationPulls::*)(const pugi::xml_document&);

Pull pullOf(const QString& folder)
{
    if (folder == u"customersync"_s)
        return &SynchronizationPulls::ProcessCustomersAccountsRequest;
    if (folder == u"billingsync"_s)
        return &SynchronizationPulls::ProcessBillingRequest;
    if (folder == u"balancesync"_s)
        return &SynchronizationPulls::ProcessCustomerBalanceChanges;
    return nullptr;
}

void parse(const QByteArray& body, pugi::xml_document& document)
{
    // Not XML: the pull gets an empty document.
    if (!document.load_buffer(body.constData(), static_cast<size_t>(body.size())))
        document.reset();
}

} // namespace

RequestFilter::RequestFilter(Parts parts) : parts_(std::move(parts)) {}

void RequestFilter::filter(const WebRequestPtr& request, const WebResponsePtr& response)
{
    const RequestPath path = RequestPath::of(request->path());
    if (path.folder == u"cb"_s) {
        parts_.callbacks.hold(request, response);
        return;
    }
    response->setDeferred(false);
    if (needsCredentials(path, *request))
        checkCredentials(path, request, response);
    else
        pass(path, *request, *response);
}

bool RequestFilter::needsCredentials(const RequestPath& path, const WebRequest& request)
{
    return path.topLevel || localOnly(path, request);
}

void RequestFilter::checkCredentials(const RequestPath& path, const WebRequestPtr& request,
                                     const WebResponsePtr& response)
{
    const PrivilegedUserCheck::Credentials credentials{request->basicUser(), request->basicPassword(),
                                                       request->remoteAddress()};
    const std::optional<bool> admitted =
        parts_.credentials.check(credentials, [this, path, request, response](bool later) {
            response->setDeferred(false);
            // Nobody waits for the answer of a client that went away while its password was checked.
            if (!response->clientWaits()) {
                response->end();
                return;
            }
            resume(path, *request, *response, later);
            parts_.host.finish(request, response);
        });
    if (admitted)
        resume(path, *request, *response, *admitted);
    else
        response->defer();
}

void RequestFilter::resume(const RequestPath& path, const WebRequest& request, WebResponse& response, bool admitted)
{
    if (admitted)
        pass(path, request, response);
    else
        challenge(response);
}

void RequestFilter::pass(const RequestPath& path, const WebRequest& request, WebResponse& response)
{
    if (!path.topLevel)
        response.setHandled(false);
    if (answerPull(path, request, response))
        return;
    if (path.ending == u"hic"_s)
        answerIcon(path, request, response);
}

bool RequestFilter::localOnly(const RequestPath& path, const WebRequest& request)
{
    if (!path.inConsoleFolder())
        return false;
    // Loopback is known without asking the system for the interfaces' addresses.
    const QHostAddress& from = request.remoteAddress();
    return !from.isLoopback() && !MachineAddresses::isOwn(from, parts_.ownAddresses());
}

void RequestFilter::refuse(WebResponse& response, int status)
{
    response.setStatus(status);
    response.setHandled();
}

void RequestFilter::challenge(WebResponse& response)
{
    refuse(response, HttpStatus::Unauthorized);
    response.setHeader("WWW-Authenticate", "Basic realm=\"" + QByteArray(Realm) + '"');
}

bool RequestFilter::answerPull(const RequestPath& path, const WebRequest& request, WebResponse& response)
{
    const Pull pull = pullOf(path.folder);
    if (!pull)
        return false;
    if (!parts_.centralServer.accepts(request.remoteAddress())) {
        refuse(response, HttpStatus::Forbidden);
        return true;
    }
    SynchronizationPulls* pulls = parts_.host.synchronizationPulls();
    if (!pulls) {
        refuse(response, HttpStatus::NotImplemented);
        return true;
    }
    pugi::xml_document body;
    parse(request.body(), body);
    response.write((pulls->*pull)(body));
    response.setContentType(u"text/xml; charset=utf-8"_s);
    response.setHandled();
    return true;
}

void RequestFilter::answerIcon(const RequestPath& path, const WebRequest& request, WebResponse& response)
{
    // The icon file of the same name beside the requested one.
    QString iconPath = request.path();
    iconPath.chop(path.ending.size());
    iconPath += u"ico"_s;
    const QString iconFile = WebRoot(parts_.host.root()).existingFile(iconPath);
    const int pixels = IconAsPng::pixelsFor(IconAsPng::sizeOf(request.queryItem(u"size"_s)));
    const std::optional<QByteArray> png = IconAsPng::png(iconFile, pixels);
    if (!png)
        return;
    response.setContentType(u"image/png"_s);
    response.write(*png);
    response.setHandled();
}

} // namespace ov
