#include "console/pages/TopLevelRequestWatch.h"

namespace ov::console {

TopLevelRequestWatch::TopLevelRequestWatch(Report report, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent), report_(std::move(report))
{
}

void TopLevelRequestWatch::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    if (info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
        return;
    report_({info.requestUrl(), info.requestMethod().toUpper(), info.navigationType()});
}

} // namespace ov::console
