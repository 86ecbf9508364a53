#pragma once

#include "common/automation/Expected.h"
#include "common/automation/Variant.h"
#include "server/host/web/FoundFiles.h"
#include "server/host/web/StaticFileCache.h"
#include "server/host/web/WebLimits.h"
#include "server/host/web/WebRequest.h"
#include "server/host/web/WebResponse.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace ov {

class PageRunner;
class SynchronizationPulls;
class WebListener;

// The server's web host: an HTTP server on its own port that serves the html
// folder of the program folder. Every request first passes the request filter
// (setRequestFilter), which may answer it, hold it or leave it; what is left
// is served from the root: files as they are, pages (.asp) through the page
// runner (501 without one).
class WebHost : public QObject {
    Q_OBJECT
public:
    // The request filter: sees each request before it is served.
    using RequestFilter = std::function<void(const WebRequestPtr&, const WebResponsePtr&)>;

    static constexpr const char* DefaultPage = "/index.asp";

    explicit WebHost(QObject* parent = nullptr);
    ~WebHost() override;

    // The settings, set before start().
    void setPort(int port) { port_ = port; }
    void setRoot(const QString& root) { root_ = root; }
    void setDefaultPage(const QString& page) { defaultPage_ = page; }
    // What one client may cost (times, sizes, connections); taken at start().
    void setLimits(const WebLimits& limits) { limits_ = limits; }
    const WebLimits& limits() const { return limits_; }

    // Listens on all addresses at the port set (0: a free port); the reason in
    // the failure's text when it cannot.
    Expected<void> start();
    bool isListening() const;
    // The port in use once started, else the port set.
    int port() const;
    QString root() const { return root_; }
    QString defaultPage() const { return defaultPage_; }
    // Stops listening and closes every connection; held responses end unanswered.
    void stop();
    // The bytes of pages' answers waiting for their clients now, and the most at once (0 before start).
    qint64 answerBytesHeld() const;
    qint64 mostAnswerBytesHeld() const;

    // Named script objects for the pages ("Orvane"); names without regard to case.
    void publishObject(const QString& name, DispatchPtr object);
    DispatchPtr publishedObject(const QString& name) const;

    // The file a URL path names under the root, or empty text when the path
    // would leave the root or names nothing there.
    QString mapPath(const QString& urlPath) const;

    void setRequestFilter(RequestFilter filter) { filter_ = std::move(filter); }
    void setPageRunner(PageRunner* runner) { pageRunner_ = runner; }
    PageRunner* pageRunner() const { return pageRunner_; }
    void setSynchronizationPulls(SynchronizationPulls* pulls) { pulls_ = pulls; }
    SynchronizationPulls* synchronizationPulls() const { return pulls_; }

    // What the host does with a request the filter left: a file, a page or 404.
    // A page may defer the response, to end it once it has run.
    void serve(const WebRequestPtr& request, const WebResponsePtr& response);
    // Serves what the filter left of a request and sends the answer: at once,
    // or later for a request the filter held while it worked off the loop, or
    // a page that runs beside the loop.
    void finish(const WebRequestPtr& request, const WebResponsePtr& response);

private:
    void handle(const WebRequestPtr& request, const WebResponsePtr& response);

    std::unique_ptr<WebListener> listener_;
    WebLimits limits_;
    RequestFilter filter_;
    PageRunner* pageRunner_ = nullptr;
    SynchronizationPulls* pulls_ = nullptr;
    QHash<QString, DispatchPtr> objects_;
    QString root_;
    QString defaultPage_ = QString::fromLatin1(DefaultPage);
    FoundFiles foundFiles_;
    StaticFileCache staticFiles_;
    int port_ = 0;
};

} // namespace ov
