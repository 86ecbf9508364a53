#pragma once

#include <QString>
#include <QWebEnginePage>

#include <functional>

namespace ov::console {

// Whether the web views can show pages at all. Their pages are drawn by a
// renderer process of the web engine; when it ends before any page was ever
// shown, nothing of the console can work: a message box tells the operator
// why, and the console ends. A renderer that ends later is only noted.
class RendererWatch {
public:
    static void pageShown();
    static void rendererEnded(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode);

    // The box's words for an ended renderer.
    static QString reason(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode);

    // Tests see the reason instead of the box and the end; empty: the box.
    static void setFailureAction(std::function<void(const QString& reason)> action);
    static void reset();
};

} // namespace ov::console
