/*
 * Adapts Qt's HTTP server to the host: each parsed request is copied into a WebRequest, paired
 * with a WebResponse that sends through a WebConnection on the same socket, and given to
 * WebHost::handle. The answer may come after handleRequest has returned, since the response itself
 * holds what it needs to send.
 */
#include "server/host/web/WebHttpServer.h"

#include "server/host/web/WebConnection.h"
#include "server/host/web/WebHost.h"
#include "server/host/web/WebListener.h"

#include <QHttpServerRequest>
#include <QTcpSocket>
#include <QUrl>

namespace ov {

namespace {

QString methodName(QHttpServerRequest::Method method)
{
    using M = QHttpServerRequest::Method;
    switch (method) {
    case M::Get: return QStringLiteral("GET");
    case M::Put: return QStringLiteral("PUT");
    case M::Delete: return QStringLiteral("DELETE");
    case M::Post: return QStringLiteral("POST");
    case M::Head: return QStringLiteral("HEAD");
    case M::Options: return QStringLiteral("OPTIONS");
    case M::Patch: return QStringLiteral("PATCH");
    // Not GET or HEAD, so a plain file answers such a request with 405.
    default: return QStringLiteral("UNKNOWN");
    }
}

QByteArray targetOf(const QUrl& url)
{
    // Path and query stay encoded, because WebRequest splits them at the "?" and decodes them
    // itself.
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    return target;
}

bool keepsAlive(const WebRequest& request)
{
    // A missing header reads as empty, so the connection is kept unless the client asks for
    // "close".
    return !request.header("Connection").toLower().contains("close");
}

} // namespace

WebHttpServer::WebHttpServer(WebHost& host) : host_(host) {}

bool WebHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    WebListener::requestTaken(socket);
    auto webRequest = std::make_shared<WebRequest>(WebRequest::Parts{
        methodName(request.method()), targetOf(request.url()), request.headers(), request.body(),
        request.remoteAddress()});
    auto connection = std::make_shared<WebConnection>(socket, request.method() == QHttpServerRequest::Method::Head,
                                                      keepsAlive(*webRequest));
    // Both lambdas share ownership of the connection, which therefore lives as long as the
    // response does.
    auto response = std::make_shared<WebResponse>([connection](const WebResponse& r) { connection->send(r); });
    response->setPresence([connection] { return connection->isOpen(); });
    host_.handle(webRequest, response);
    return true;
}

void WebHttpServer::missingHandler(const QHttpServerRequest&, QTcpSocket*)
{
    // Every request is taken by handleRequest.
}

} // namespace ov
