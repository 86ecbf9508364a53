#include "console/pages/RendererWatch.h"

#include "console/app/ConsoleEnd.h"
#include "console/app/MainModule.h"

#include <QMessageBox>
#include <QTimer>

#include <cstdio>

namespace ov::console {
namespace {

using namespace Qt::StringLiterals;

// The exit code of a console whose web views cannot start.
constexpr int NoWebViewsExitCode = 1;

struct WatchState {
    bool pageShown = false;
    bool told = false;
    std::function<void(const QString&)> action;
};

WatchState& state()
{
    static WatchState held;
    return held;
}

QString endedHow(QWebEnginePage::RenderProcessTerminationStatus status)
{
    switch (status) {
    case QWebEnginePage::NormalTerminationStatus:
        break;
    case QWebEnginePage::AbnormalTerminationStatus:
        return u"ended abnormally"_s;
    case QWebEnginePage::CrashedTerminationStatus:
        return u"crashed"_s;
    case QWebEnginePage::KilledTerminationStatus:
        return u"was killed"_s;
    }
    return u"ended"_s;
}

void tellAndEnd(const QString& reason)
{
    if (state().action) {
        state().action(reason);
        return;
    }
    QMessageBox box(QMessageBox::Critical, MainModule::programTitle(), reason, QMessageBox::Ok);
    box.setObjectName(u"msgWebViews"_s);
    box.exec();
    ConsoleEnd::endProcess(NoWebViewsExitCode);
}

} // namespace

void RendererWatch::pageShown()
{
    state().pageShown = true;
}

QString RendererWatch::reason(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode)
{
    return u"The console cannot show its pages: the web engine's page renderer %1 (exit code %2) before it showed "
           u"any page. The engine's own words are on the console's standard error."_s
        .arg(endedHow(status))
        .arg(exitCode);
}

void RendererWatch::rendererEnded(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode)
{
    if (status == QWebEnginePage::NormalTerminationStatus)
        return;
    std::fprintf(stderr, "OVManager: the page renderer %s (exit code %d).\n", qPrintable(endedHow(status)), exitCode);
    if (state().pageShown || state().told)
        return;
    state().told = true;
    // Not inside the engine's own report: the box waits in a loop of its own.
    QTimer::singleShot(0, [text = reason(status, exitCode)] { tellAndEnd(text); });
}

void RendererWatch::setFailureAction(std::function<void(const QString&)> action)
{
    state().action = std::move(action);
}

void RendererWatch::reset()
{
    state() = WatchState{};
}

} // namespace ov::console
