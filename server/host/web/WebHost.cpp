/*
 * Runs the HTTP listener and decides what each request gets. The listener calls handle, which lets
 * the filter look first and passes on to finish; finish calls serve if nobody has handled the
 * response, then ends it. A deferred response stops that chain, and whoever deferred it has to end
 * it later, a filter through finish. All settings live in the host, so they outlast a stop and a
 * new start.
 */
#include "server/host/web/WebHost.h"

#include "server/host/listener/PortNumber.h"
#include "server/host/web/HttpStatus.h"
#include "server/host/web/PageRunner.h"
#include "server/host/web/WebListener.h"
#include "server/host/web/WebRoot.h"


namespace ov {

namespace {

using namespace Qt::StringLiterals;

bool isPage(const QString& path)
{
    return path.endsWith(u".asp"_s, Qt::CaseInsensitive);
}

bool readsOnly(const WebRequest& request)
{
    return request.method() == u"GET"_s || request.method() == u"HEAD"_s;
}

} // namespace

WebHost::WebHost(QObject* parent) : QObject(parent) {}

// Defined here, where WebListener is a complete type, because the unique_ptr needs that to delete
// it.
WebHost::~WebHost() = default;

Expected<void> WebHost::start()
{
    // Stopping first frees the port for a restart; it also means that a start that fails leaves
    // the host stopped.
    stop();
    if (!PortNumber::inRange(port_))
        return Unexpected(Failure{0, {}, u"The port %1 is out of range"_s.arg(port_)});
    auto listener = std::make_unique<WebListener>(
        limits_, [this](const WebRequestPtr& request, const WebResponsePtr& response) { handle(request, response); });
    if (!listener->listen(QHostAddress::Any, static_cast<quint16>(port_)))
        return Unexpected(Failure{0, {}, u"The port %1 cannot be opened: %2"_s.arg(port_).arg(listener->errorString())});
    // Kept only once it listens, so after a failure listener_ stays null and isListening() is
    // false.
    listener_ = std::move(listener);
    return {};
}

qint64 WebHost::answerBytesHeld() const
{
    return listener_ ? listener_->answers().held() : 0;
}

qint64 WebHost::mostAnswerBytesHeld() const
{
    return listener_ ? listener_->answers().mostHeld() : 0;
}

bool WebHost::isListening() const
{
    return listener_ && listener_->isListening();
}

int WebHost::port() const
{
    return isListening() ? listener_->serverPort() : port_;
}

void WebHost::stop()
{
    if (!listener_)
        return;
    // No new connection may come in while the present ones are being closed, so listening ends
    // first.
    listener_->close();
    listener_->closeAll();
    // Stop may come from inside one of the host's own requests: the listener
    // goes once that has returned, or with the host, whichever comes first.
    WebListener* stopped = listener_.release();
    stopped->setParent(this);
    stopped->deleteLater();
}

void WebHost::publishObject(const QString& name, DispatchPtr object)
{
    objects_.insert(name.toLower(), std::move(object));
}

DispatchPtr WebHost::publishedObject(const QString& name) const
{
    return objects_.value(name.toLower());
}

QString WebHost::mapPath(const QString& urlPath) const
{
    return WebRoot(root_).map(urlPath);
}

void WebHost::handle(const WebRequestPtr& request, const WebResponsePtr& response)
{
    if (filter_)
        filter_(request, response);
    if (!response->isDeferred())
        finish(request, response);
}

void WebHost::finish(const WebRequestPtr& request, const WebResponsePtr& response)
{
    if (!response->isHandled())
        serve(request, response);
    // Asked again after handle's check because a page run by serve may have deferred the response
    // meanwhile.
    if (!response->isDeferred())
        response->end();
}

void WebHost::serve(const WebRequestPtr& requestPtr, const WebResponsePtr& responsePtr)
{
    const WebRequest& request = *requestPtr;
    WebResponse& response = *responsePtr;
    QString path = request.path();
    // The root gives the default page, any other folder its index: "/docs/" becomes
    // "/docs/index.asp".
    if (path.isEmpty() || path == u"/"_s)
        path = defaultPage_;
    else if (path.endsWith(u'/'))
        path += u"index.asp"_s;
    const QString file = foundFiles_.existingFile(root_, path);
    if (file.isEmpty()) {
        response.setStatus(HttpStatus::NotFound);
        return;
    }
    // Either name ending in .asp, in any case, is enough. This stands before the method check, so
    // pages may receive a POST while plain files may not.
    if (isPage(path) || isPage(file)) {
        // A page is run, never sent as it is.
        if (pageRunner_)
            pageRunner_->runPage(file, requestPtr, responsePtr);
        else
            response.setStatus(HttpStatus::NotImplemented);
        return;
    }
    if (!readsOnly(request)) {
        response.setStatus(HttpStatus::MethodNotAllowed);
        response.setHeader("Allow", "GET, HEAD");
        return;
    }
    const std::optional<StaticFileCache::File> content = staticFiles_.read(file);
    // The file was found but could not be read, which the client sees as a missing one.
    if (!content) {
        response.setStatus(HttpStatus::NotFound);
        return;
    }
    response.setContentType(content->contentType);
    response.write(content->content);
}

} // namespace ov
