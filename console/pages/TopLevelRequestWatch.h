#pragma once

#include <QByteArray>
#include <QUrl>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

#include <functional>

namespace ov::console {

// One request for a window's top-level document, as it leaves for the server.
struct TopLevelRequest {
    QUrl url;
    QByteArray method; // "GET", "POST", ...
    QWebEngineUrlRequestInfo::NavigationType navigation = QWebEngineUrlRequestInfo::NavigationTypeOther;

    bool isGet() const { return method == QByteArrayLiteral("GET"); }
};

// Tells its window of every request for the window's top-level document
// (the window's own loads, links, forms and redirects), never of a frame's
// or a sub-resource's. The engine asks it on the loop's thread, before the
// request leaves; it changes nothing of the request.
class TopLevelRequestWatch : public QWebEngineUrlRequestInterceptor {
public:
    using Report = std::function<void(const TopLevelRequest&)>;

    TopLevelRequestWatch(Report report, QObject* parent);

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    Report report_;
};

} // namespace ov::console
