#include "console/pages/PageView.h"

#include "console/pages/RendererWatch.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QWebChannel>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace ov::console {
namespace {

constexpr quint32 bridgeWorld = QWebEngineScript::ApplicationWorld;

const QString bridgeScriptName = QStringLiteral("ovBridge");

// A load the engine keeps dropping is not handed again without end.
constexpr int maxLoadsAgain = 3;

// One profile for every view of the process. Without a storage name it is off
// the record: history, cache and cookies live in memory only, since some
// queries carry customer passwords and amounts.
QWebEngineProfile* pageProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        profile = new QWebEngineProfile(QCoreApplication::instance());
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    }
    return profile;
}

QWebEngineScript bridgeScript(const PagePolicy& policy)
{
    QWebEngineScript script;
    script.setName(bridgeScriptName);
    script.setSourceCode(PageBridge::scriptSource(policy));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(bridgeWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

QString field(const QJsonObject& object, const char* name)
{
    return object.value(QLatin1String(name)).toString();
}

} // namespace

// Tells the view about every navigation, of the top level or of a frame; the
// navigation itself always goes on.
class PageView::Page : public QWebEnginePage {
public:
    Page(QWebEngineProfile* profile, PageView* view) : QWebEnginePage(profile, view), view_(view) {}

protected:
    bool acceptNavigationRequest(const QUrl&, NavigationType, bool isMainFrame) override
    {
        if (isMainFrame)
            view_->onTopLevelNavigation();
        else
            view_->onFrameNavigation();
        return true;
    }

private:
    PageView* view_;
};

PageView::PageView(const PagePolicy& policy, QWidget* parent) : QWebEngineView(parent), policy_(policy)
{
    auto* page = new Page(pageProfile(), this);
    auto* channel = new QWebChannel(page);
    channel->registerObject(PageBridge::channelName(), &bridge_);
    page->setWebChannel(channel, bridgeWorld);
    page->scripts().insert(bridgeScript(policy_));
    setPage(page);
    connect(&bridge_, &PageBridge::messageArrived, this, &PageView::takeMessage);
    connect(page, &QWebEnginePage::loadFinished, this, &PageView::onLoadFinished);
    connect(page, &QWebEnginePage::loadingChanged, this, &PageView::onLoadingChanged);
    // A page never asks the operator for a name and password: a challenge is
    // answered with none, so the server's refusal shows at once (left
    // unanswered, the engine would ask again and again).
    connect(page, &QWebEnginePage::authenticationRequired, this,
            [](const QUrl&, QAuthenticator* authenticator) { *authenticator = QAuthenticator(); });
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                RendererWatch::rendererEnded(status, exitCode);
            });
}

PageView::~PageView()
{
    *alive_ = false;
}

QString PageView::waitText()
{
    return QStringLiteral(" <body> <TABLE width=\"100%\" > <TR> <TD vAlign=\"center\" align=\"middle\">"
                          "Getting data from the server. Please wait! </TD> </TR> </TABLE> </body>");
}

void PageView::setPolicy(const PagePolicy& policy)
{
    policy_ = policy;
    QWebEngineScriptCollection& scripts = page()->scripts();
    for (const QWebEngineScript& old : scripts.find(bridgeScriptName))
        scripts.remove(old);
    scripts.insert(bridgeScript(policy_));
    page()->runJavaScript(PageBridge::policyStatement(policy_), bridgeWorld);
}

// Whatever the view showed stops reporting the moment the window navigates.
void PageView::startOwnNavigation()
{
    documentToken_.clear();
    ++generation_;
    pendingOpen_.reset();
    unstartedLoad_.reset();
    loadsAgain_ = 0;
}

// The document shown now belongs to an opening before this one: it never
// completes after this, even when its load ends only now. The mark reaches
// it ahead of any question the window asks later, and ahead of the document
// the new navigation brings.
void PageView::leaveDocument()
{
    page()->runJavaScript(QStringLiteral("window.ovLeftBehind = true;"), bridgeWorld);
}

void PageView::open(const PageAddress& address, const PageOpenOptions& options)
{
    startOwnNavigation();
    emit opening();
    pageOrigin_ = address.origin();
    QWebEngineHttpRequest request(address.url());
    if (!options.authorization.isEmpty())
        request.setHeader(QByteArrayLiteral("Authorization"), options.authorization);
    // The wait page is shown before the page starts: it stays until the page
    // arrives, and completes as the first step of this opening.
    if (waitPageLoading_) {
        pendingOpen_ = Load{request, options.noHistory};
        return;
    }
    leaveDocument();
    load({request, options.noHistory});
}

void PageView::load(Load next)
{
    clearHistoryAtLoad_ = next.noHistory;
    unstartedLoad_ = next;
    page()->load(next.request);
}

// The engine may drop a load handed to it while the page of the load before
// is about to show (its answer taken, an error page for it on the way): the
// request never leaves, no signal says so, and the page before shows instead.
// A top-level navigation the engine asks about after the load was handed over
// counts as its start: the engine asks before any request leaves, so a load
// handed again was never sent. One that is not the load itself only leaves the
// load unguarded, never loads it twice.
void PageView::onTopLevelNavigation()
{
    unstartedLoad_.reset();
}

// The engine's loading ended and the window's own load never started: what
// loaded is an earlier opening's page, and the load is handed to the engine
// again, so the window's opening is not lost.
void PageView::loadAgainWhenDropped()
{
    if (!unstartedLoad_ || loadsAgain_ >= maxLoadsAgain)
        return;
    ++loadsAgain_;
    load(*unstartedLoad_);
}

// The wait page carries a number of its own: only its own word opens the page
// queued behind it, never that of a document before it (an earlier wait page,
// or the blank page of a reset whose load the engine may report for both).
void PageView::showWaitPage()
{
    startOwnNavigation();
    leaveDocument();
    waitPageLoading_ = true;
    ++waitPageNumber_;
    page()->setHtml(QStringLiteral("<html data-ovwait=\"%1\">").arg(waitPageNumber_) + waitText() + QStringLiteral("</html>"),
                    QUrl(QStringLiteral("about:blank")));
}

void PageView::writeWaitText()
{
    writeBody(waitText());
}

void PageView::clearBody()
{
    writeBody(QString());
}

void PageView::writeBody(const QString& body)
{
    if (waitPageLoading_)
        return;
    const QString html = QString::fromUtf8(QJsonDocument(QJsonArray{body}).toJson(QJsonDocument::Compact));
    page()->runJavaScript(QStringLiteral("if (document.body) document.body.innerHTML = %1[0];").arg(html), bridgeWorld);
}

// The page shown is dropped for a blank one, so nothing of it runs on; until
// the next opening no document is of the page address's origin.
void PageView::reset()
{
    startOwnNavigation();
    leaveDocument();
    pageOrigin_.clear();
    waitPageLoading_ = false;
    clearHistoryAtLoad_ = false;
    page()->setUrl(QUrl(QStringLiteral("about:blank")));
}

// A frame's navigation ends the reporting of the document shown, but leaves
// the window's opening as it was: a completion on its way still belongs to
// that opening (the document gives it once), and dropping it would leave the
// opening without one.
void PageView::onFrameNavigation()
{
    documentToken_.clear();
}

void PageView::onLoadFinished(bool)
{
    if (unstartedLoad_)
        later([this] { loadAgainWhenDropped(); });
    askCompletion();
}

void PageView::onLoadingChanged(const QWebEngineLoadingInfo& info)
{
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
        RendererWatch::pageShown();
    const bool answeredWithAnError = info.status() == QWebEngineLoadingInfo::LoadFailedStatus &&
                                     info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain;
    if (answeredWithAnError && !unstartedLoad_ && !pageOrigin_.isEmpty() && originOf(info.url()) == pageOrigin_)
        emit refused(info.errorCode(), info.url());
}

// Which document a load signal of the engine belongs to cannot be told: one
// signal may stand for several navigations that overlapped (an opening, a
// reload, the opening after it), and come while the last one's document is
// only just created. So the window asks the document shown whether it has
// completed, at every load signal and whenever a document says it has loaded;
// a document completes once, when it has loaded and no opening since has left
// it behind. The question brings the bridge along, for a document the engine
// showed before its bridge ran (the engine runs it in a task of its own) or
// without it.
void PageView::askCompletion()
{
    std::weak_ptr<bool> alive = alive_;
    const quint64 generation = generation_;
    const bool loadStarted = !unstartedLoad_.has_value();
    page()->runJavaScript(PageBridge::scriptSource(policy_) + QStringLiteral("\n;window.ovBridge.completion()"), bridgeWorld,
                          [this, alive, generation, loadStarted](const QVariant& result) {
                              if (alive.expired() || !*alive.lock())
                                  return;
                              takeCompletion(generation, loadStarted && !unstartedLoad_,
                                             QJsonDocument::fromJson(result.toString().toUtf8()).object());
                          });
}

// Steps run in the order their messages arrived, each from the event loop, so
// that a command handler may wait in a loop of its own.
template <typename F> void PageView::later(F&& step)
{
    QMetaObject::invokeMethod(this, std::forward<F>(step), Qt::QueuedConnection);
}

// Until the window's own load has started, the document shown is an earlier
// opening's, even one that the engine showed only after the load was handed
// over; only the opening's wait page completes before its load starts.
void PageView::takeCompletion(quint64 generation, bool loadStarted, const QJsonObject& report)
{
    const QString wait = field(report, "wait");
    if (!wait.isEmpty())
        takeWaitShown(wait);
    const bool openingsOwn = loadStarted || !wait.isEmpty();
    if (generation != generation_ || !openingsOwn || !report.value(QLatin1String("complete")).toBool())
        return;
    if (wait.isEmpty() && clearHistoryAtLoad_) {
        clearHistoryAtLoad_ = false;
        history()->clear();
    }
    later([this, generation, report] { completeLoad(generation, report); });
}

// The wait page stands, by its load report or by its own word, whichever
// comes first: the page queued behind it starts.
void PageView::takeWaitShown(const QString& wait)
{
    if (!waitPageLoading_ || wait != QString::number(waitPageNumber_))
        return;
    waitPageLoading_ = false;
    if (pendingOpen_) {
        const Load next = *pendingOpen_;
        pendingOpen_.reset();
        load(next);
    }
}

void PageView::completeLoad(quint64 generation, const QJsonObject& report)
{
    if (generation != generation_)
        return;
    const bool ours = !pageOrigin_.isEmpty() && field(report, "origin") == pageOrigin_;
    documentToken_ = ours ? field(report, "token") : QString();
    emit loaded(ours ? PageSnapshot::fromJson(report.value(QLatin1String("snapshot")).toObject()) : PageSnapshot{});
}

void PageView::takeMessage(const QJsonObject& message)
{
    const QString kind = field(message, "kind");
    if (kind == QLatin1String("waitShown")) {
        takeWaitShown(field(message, "wait"));
        return;
    }
    if (kind == QLatin1String("loaded")) {
        later([this] { askCompletion(); });
        return;
    }
    later([this, message] { dispatch(message); });
}

void PageView::dispatch(const QJsonObject& message)
{
    const QString token = field(message, "token");
    if (token.isEmpty() || token != documentToken_)
        return;
    const QString kind = field(message, "kind");
    if (kind == QLatin1String("leave")) {
        documentToken_.clear();
        return;
    }
    const PageSnapshot snapshot = PageSnapshot::fromJson(message.value(QLatin1String("snapshot")).toObject());
    if (kind == QLatin1String("click"))
        emit clicked(snapshot);
    else if (kind == QLatin1String("contextmenu"))
        emit contextMenuAsked(snapshot);
    else if (kind == QLatin1String("dragstart"))
        emit dragStarted(snapshot, field(message, "nonce"));
    else if (kind == QLatin1String("dragend"))
        emit dragEnded(field(message, "nonce"));
}

} // namespace ov::console
