#include "console/pages/PageView.h"

#include "console/pages/RendererWatch.h"
#include "console/pages/TabStops.h"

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

#include <algorithm>

namespace ov::console {
namespace {

constexpr quint32 bridgeWorld = QWebEngineScript::ApplicationWorld;

const QString bridgeScriptName = QStringLiteral("ovBridge");
const QString submitGuardName = QStringLiteral("ovScriptSubmitGuard");

// A load the engine keeps dropping is not handed over again without end.
constexpr int maxHandings = 4;

// How often the view looks at the engine while something is to hand over or
// loading, and how many looks find the engine idle before a load that never
// started counts as dropped.
constexpr int settleIntervalMs = 40;
constexpr int quietChecksBeforeAgain = 25;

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

// In the page's own world, before its scripts, at the top level only.
QWebEngineScript scriptSubmitGuard()
{
    QWebEngineScript script;
    script.setName(submitGuardName);
    script.setSourceCode(PageBridge::scriptSubmitGuardSource());
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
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
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        // A form of a page the window has dropped (its dialog closed) never leaves.
        if (isMainFrame && type == NavigationTypeFormSubmitted && view_->refusesForms())
            return false;
        if (isMainFrame)
            view_->onTopLevelNavigation(url, type);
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
    page->setUrlRequestInterceptor(
        new TopLevelRequestWatch([this](const TopLevelRequest& request) { onTopLevelRequest(request); }, page));
    setPage(page);
    installScripts();
    connect(&bridge_, &PageBridge::messageArrived, this, &PageView::takeMessage);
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
    settleTimer_.setInterval(settleIntervalMs);
    connect(&settleTimer_, &QTimer::timeout, this, &PageView::settle);
}

PageView::~PageView()
{
    *alive_ = false;
}

// The engine hands Tab on here once the page has no stop left. The widget
// that draws the page joins the window's Tab order when it is made, after
// the widgets made before it, so stepping from there would follow the order
// in which the pages happened to load: Tab goes on from the view's own place
// in the window's layout instead.
bool PageView::focusNextPrevChild(bool next)
{
    QWidget* stop = tabStopFrom(this, next);
    if (!stop)
        return QWebEngineView::focusNextPrevChild(next);
    stop->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

QString PageView::waitText()
{
    return QStringLiteral(" <body> <TABLE width=\"100%\" > <TR> <TD vAlign=\"center\" align=\"middle\">"
                          "Getting data from the server. Please wait! </TD> </TR> </TABLE> </body>");
}

void PageView::setPolicy(const PagePolicy& policy)
{
    policy_ = policy;
    installScripts();
    page()->runJavaScript(PageBridge::policyStatement(policy_), bridgeWorld);
}

// The bridge with the policy written in, and the guard of forms sent by
// script, for every document from now on; each once.
void PageView::installScripts()
{
    QWebEngineScriptCollection& scripts = page()->scripts();
    for (const QString& name : {bridgeScriptName, submitGuardName}) {
        for (const QWebEngineScript& old : scripts.find(name))
            scripts.remove(old);
    }
    scripts.insert(bridgeScript(policy_));
    scripts.insert(scriptSubmitGuard());
}

void PageView::open(const PageAddress& address, const PageOpenOptions& options)
{
    PageLoad load;
    load.request = QWebEngineHttpRequest(address.url());
    if (!options.authorization.isEmpty())
        load.request.setHeader(QByteArrayLiteral("Authorization"), options.authorization);
    load.noHistory = options.noHistory;
    pageOrigin_ = address.origin();
    openPage(load);
}

// The wait page carries a number of its own: only its own word and its own
// completion count, never those of a document before it.
void PageView::showWaitPage()
{
    PageLoad load;
    load.kind = PageLoad::Kind::WaitPage;
    load.mark = ++lastMark_;
    beginOpening(load);
}

// The page shown is dropped for a blank one, so nothing of it runs on; until
// the next opening no document is of the page address's origin.
void PageView::reset()
{
    pageOrigin_.clear();
    PageLoad load;
    load.kind = PageLoad::Kind::Blank;
    load.mark = ++lastMark_;
    beginOpening(load);
}

// A GET of the address last reached by GET, never a form sent again. While
// an opening's page is on its way, a reload is made once that page has come
// when the opening's request had already left (the server may have made the
// page before now); otherwise the page comes afresh anyway.
void PageView::reload()
{
    if (pagePending_) {
        reloadOwed_ = reloadOwed_ || openingSent_;
        return;
    }
    if (!lastGet_)
        return;
    PageLoad load;
    load.request = QWebEngineHttpRequest(lastGet_->address);
    if (!lastGet_->authorization.isEmpty())
        load.request.setHeader(QByteArrayLiteral("Authorization"), lastGet_->authorization);
    openPage(load);
}

void PageView::openPage(PageLoad load)
{
    beginOpening(load);
    pagePending_ = true;
    emit opening();
}

// Whatever the view showed stops reporting the moment the window opens
// something, and whatever the opening before left to hand over is dropped.
// A page opened while the wait page is the last opening follows the wait
// page, which completes as the opening's first step.
void PageView::beginOpening(PageLoad load)
{
    const bool followsWaitPage = load.kind == PageLoad::Kind::Page && openingIsWaitPage();
    if (!followsWaitPage) {
        steps_.clear();
        openingMark_ = load.mark;
    }
    ++opening_;
    openingStarted_ = false;
    openingSent_ = false;
    pagePending_ = false;
    reloadOwed_ = false;
    // A document the window writes takes the place of its page: nothing to reload.
    if (load.writesDocument())
        lastGet_.reset();
    documentToken_.clear();
    sendingToken_.clear();
    // The wait page it follows stays and completes; any other document was
    // left behind when that wait page's opening began.
    if (followsWaitPage && engineLoad_)
        engineLoad_->opening = opening_;
    if (!followsWaitPage)
        leaveDocument();
    steps_.push_back(load);
    stopEngineLoad();
    later([this] { handNext(); });
    settleTimer_.start();
}

bool PageView::openingIsWaitPage() const
{
    if (!steps_.empty())
        return steps_.size() == 1 && steps_.front().kind == PageLoad::Kind::WaitPage;
    return engineLoad_ && engineLoad_->opening == opening_ && engineLoad_->load.kind == PageLoad::Kind::WaitPage;
}

// What the engine loads for an earlier opening is stopped, once per opening,
// so the opening need not wait for it; a wait page shows at once and is let
// to end.
void PageView::stopEngineLoad()
{
    if (stoppedFor_ == opening_ || !engineBusy())
        return;
    if (engineLoad_ && engineLoad_->load.kind == PageLoad::Kind::WaitPage)
        return;
    stoppedFor_ = opening_;
    page()->triggerAction(QWebEnginePage::Stop);
}

// The engine loads, or has load signals still to report.
bool PageView::engineBusy() const
{
    return engineLoad_ || reportedLoading_ || page()->isLoading();
}

// Runs from the event loop only: every load signal the engine gave before
// has been reported by then.
void PageView::handNext()
{
    if (steps_.empty())
        return;
    if (engineBusy()) {
        stopEngineLoad();
        return;
    }
    const PageLoad next = steps_.front();
    steps_.pop_front();
    hand(next);
}

// The document shown belongs to an opening before this load: it never
// completes after this, even when its load ends only now. The mark reaches
// it ahead of any question the window asks later, and ahead of the document
// the load brings.
void PageView::hand(const PageLoad& load)
{
    leaveDocument();
    EngineLoad handed;
    handed.load = load;
    handed.opening = opening_;
    handed.address = load.request.url();
    handed.handings = load.handedBefore + 1;
    engineLoad_ = handed;
    startInEngine(load);
    settleTimer_.start();
}

void PageView::startInEngine(const PageLoad& load)
{
    switch (load.kind) {
    case PageLoad::Kind::Page:
        clearHistoryAtLoad_ = load.noHistory;
        page()->load(load.request);
        return;
    case PageLoad::Kind::WaitPage:
        writeDocument(load.mark, waitText());
        return;
    case PageLoad::Kind::Blank:
        clearHistoryAtLoad_ = false;
        writeDocument(load.mark, QString());
        return;
    }
}

void PageView::writeDocument(quint64 mark, const QString& body)
{
    page()->setHtml(QStringLiteral("<html data-ovwait=\"%1\">").arg(mark) + body + QStringLiteral("</html>"),
                    QUrl(QStringLiteral("about:blank")));
}

void PageView::leaveDocument()
{
    page()->runJavaScript(QStringLiteral("window.ovLeftBehind = true;"), bridgeWorld);
}

void PageView::writeWaitText()
{
    writeBody(waitText());
}

void PageView::clearBody()
{
    writeBody(QString());
}

// A wait page still to show has the text already.
void PageView::writeBody(const QString& body)
{
    const bool waitPageAhead = (engineLoad_ && engineLoad_->load.kind == PageLoad::Kind::WaitPage) ||
                               std::any_of(steps_.begin(), steps_.end(),
                                           [](const PageLoad& load) { return load.kind == PageLoad::Kind::WaitPage; });
    if (waitPageAhead)
        return;
    const QString html = QString::fromUtf8(QJsonDocument(QJsonArray{body}).toJson(QJsonDocument::Compact));
    page()->runJavaScript(QStringLiteral("if (document.body) document.body.innerHTML = %1[0];").arg(html), bridgeWorld);
}

// The load in the engine has begun; for a page or a reload, the opening's
// documents from now on are its own.
void PageView::markStarted()
{
    engineLoad_->started = true;
    const bool bringsThePage = !engineLoad_->load.writesDocument();
    if (bringsThePage && engineLoad_->opening == opening_)
        openingStarted_ = true;
}

// The engine asks about every top-level navigation before its request
// leaves. The load handed over starts with the question for its address; a
// redirect of it moves its address.
void PageView::onTopLevelNavigation(const QUrl& url, QWebEnginePage::NavigationType type)
{
    if (type == QWebEnginePage::NavigationTypeFormSubmitted)
        formOnItsWay_ = true;
    if (!engineLoad_ || engineLoad_->load.writesDocument())
        return;
    if (engineLoad_->started) {
        if (type == QWebEnginePage::NavigationTypeRedirect)
            engineLoad_->address = url;
        return;
    }
    if (sameAddress(url, engineLoad_->address))
        markStarted();
}

// Every request for the top-level document, whoever made it: the last one
// made by GET is what a reload asks for again. One for the address of the
// load in the engine is that load's request leaving.
void PageView::onTopLevelRequest(const TopLevelRequest& request)
{
    if (!request.isGet() || request.navigation == QWebEngineUrlRequestInfo::NavigationTypeFormSubmitted)
        formOnItsWay_ = true;
    if (engineLoad_ && !engineLoad_->load.writesDocument() && sameAddress(request.url, engineLoad_->address)) {
        if (!engineLoad_->started)
            markStarted();
        engineLoad_->sent = true;
        if (engineLoad_->opening == opening_)
            openingSent_ = true;
    }
    if (request.isGet())
        lastGet_ = ReachedPage{request.url, authorizationSent(request)};
}

// The window's own load carries its "Authorization", and so does a redirect
// of it to the same origin; a link or form of the page carries none.
QByteArray PageView::authorizationSent(const TopLevelRequest& request) const
{
    if (!engineLoad_ || engineLoad_->load.kind != PageLoad::Kind::Page)
        return {};
    switch (request.navigation) {
    case QWebEngineUrlRequestInfo::NavigationTypeLink:
    case QWebEngineUrlRequestInfo::NavigationTypeFormSubmitted:
    case QWebEngineUrlRequestInfo::NavigationTypeBackForward:
        return {};
    default:
        break;
    }
    if (originOf(request.url) != originOf(engineLoad_->load.request.url()))
        return {};
    return engineLoad_->load.request.header(QByteArrayLiteral("Authorization"));
}

// A frame's navigation ends the reporting of the document shown, but leaves
// the window's opening as it was: a completion on its way still belongs to
// that opening (the document gives it once), and dropping it would leave the
// opening without one.
void PageView::onFrameNavigation()
{
    documentToken_.clear();
}

// The first start reported after a handing is the load's own (nothing was
// outstanding when it was handed), and so is the end after it; for a page, a
// start for another address is not.
void PageView::onLoadingChanged(const QWebEngineLoadingInfo& info)
{
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        reportedLoading_ = true;
        if (engineLoad_ && !engineLoad_->startReported) {
            engineLoad_->startReported = true;
            const bool itsAddress = engineLoad_->load.writesDocument() || sameAddress(info.url(), engineLoad_->address);
            if (itsAddress && !engineLoad_->started)
                markStarted();
        }
        return;
    }
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
        RendererWatch::pageShown();
    reportedLoading_ = false;
    if (engineLoad_ && engineLoad_->started)
        endEngineLoad(&info);
    later([this] { handNext(); });
    askCompletion();
    endSubmissionWhenIdle();
}

// A form's navigation has ended and nothing loads: the form the document
// shown sent is no longer on its way (one answered without a page leaves the
// document standing), so the document may send one again. Only a form's
// navigation that has begun ends it: the end of a load before it may come
// after the form has left the page and before its navigation begins.
void PageView::endSubmissionWhenIdle()
{
    if (!formOnItsWay_ || page()->isLoading())
        return;
    formOnItsWay_ = false;
    page()->runJavaScript(PageBridge::submissionOverStatement(), bridgeWorld);
}

// The load has ended. Its end tells the server's refusal of the opening's
// own page: the address the engine ended is the one the load went to.
void PageView::endEngineLoad(const QWebEngineLoadingInfo* info)
{
    const EngineLoad ended = *engineLoad_;
    engineLoad_.reset();
    if (ended.opening != opening_ || ended.load.writesDocument())
        return;
    if (droppedUnsent(ended, info) && handAgain(ended))
        return;
    // A page that loaded is pending until it completes; any other end is its last word.
    if (!info || info->status() != QWebEngineLoadingInfo::LoadSucceededStatus) {
        pagePending_ = false;
        reloadOwed_ = false;
    }
    if (!info)
        return;
    const bool answeredWithAnError = info->status() == QWebEngineLoadingInfo::LoadFailedStatus &&
                                     info->errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain;
    if (answeredWithAnError && sameAddress(info->url(), ended.address))
        emit refused(info->errorCode(), ended.load.request.url());
}

// The load ended before its request left, and no answer for its address was
// reported: the engine dropped it (a navigation or commit of the document
// before took its place), whatever the end it reported belongs to.
bool PageView::droppedUnsent(const EngineLoad& ended, const QWebEngineLoadingInfo* info)
{
    if (ended.sent)
        return false;
    if (!info || !sameAddress(info->url(), ended.address))
        return true;
    const bool answered = info->status() == QWebEngineLoadingInfo::LoadSucceededStatus ||
                          info->errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain;
    return !answered;
}

// A load of the opening that never reached the server is handed over again,
// at most a few times: nothing of it is asked for twice.
bool PageView::handAgain(const EngineLoad& dropped)
{
    if (dropped.handings >= maxHandings) {
        qWarning("A page the web engine dropped %d times was given up", dropped.handings);
        return false;
    }
    PageLoad again = dropped.load;
    again.handedBefore = dropped.handings;
    steps_.push_front(again);
    openingStarted_ = false;
    later([this] { handNext(); });
    settleTimer_.start();
    return true;
}

// While anything is to hand over or in the engine, the view looks at the
// engine's state now and then, for what its signals do not say.
void PageView::settle()
{
    if (engineLoad_)
        watchEngineLoad();
    handNext();
    if (!engineLoad_ && steps_.empty())
        settleTimer_.stop();
}

// The engine idle at two checks in a row (its signals are reported from the
// loop, ahead of the second check) and no end reported: a load that started,
// or one given up for a later opening, has ended without a signal of its
// own. One of the last opening that never started was dropped: it is handed
// over again, as it was never sent.
void PageView::watchEngineLoad()
{
    EngineLoad& load = *engineLoad_;
    if (reportedLoading_ || page()->isLoading()) {
        load.quietChecks = 0;
        return;
    }
    ++load.quietChecks;
    if (load.started || load.opening != opening_) {
        if (load.quietChecks >= 2)
            endEngineLoad(nullptr);
        return;
    }
    if (load.quietChecks < quietChecksBeforeAgain)
        return;
    if (load.handings >= maxHandings) {
        qWarning("A page the web engine dropped %d times was given up", load.handings);
        endEngineLoad(nullptr);
        return;
    }
    ++load.handings;
    load.quietChecks = 0;
    startInEngine(load.load);
}

// Which document a load signal of the engine belongs to cannot be told from
// the signal, so the window asks the document shown whether it has
// completed, at every end of a load and whenever a document says it has
// loaded; a document completes once, when it has loaded and no opening since
// has left it behind. The question brings the bridge along, for a document
// the engine showed before its bridge ran (the engine runs it in a task of
// its own) or without it.
void PageView::askCompletion()
{
    std::weak_ptr<bool> alive = alive_;
    const quint64 opening = opening_;
    const bool asked = openingStarted_;
    page()->runJavaScript(PageBridge::scriptSource(policy_) + QStringLiteral("\n;window.ovBridge.completion()"), bridgeWorld,
                          [this, alive, opening, asked](const QVariant& result) {
                              if (alive.expired() || !*alive.lock())
                                  return;
                              takeCompletion(opening, asked, QJsonDocument::fromJson(result.toString().toUtf8()).object());
                          });
}

// Steps run in the order their messages arrived, each from the event loop, so
// that a command handler may wait in a loop of its own.
template <typename F> void PageView::later(F&& step)
{
    QMetaObject::invokeMethod(this, std::forward<F>(step), Qt::QueuedConnection);
}

// A page's document is the opening's when the question was asked after its
// load started (every document before was left behind by then); a document
// the window wrote is the opening's when it carries the opening's number.
void PageView::takeCompletion(quint64 opening, bool asked, const QJsonObject& report)
{
    const QString mark = field(report, "wait");
    if (!mark.isEmpty())
        takeOwnWord(mark);
    const bool openingsOwn = mark.isEmpty() ? asked : openingMark_ != 0 && mark == QString::number(openingMark_);
    if (opening != opening_ || !openingsOwn || !report.value(QLatin1String("complete")).toBool())
        return;
    if (mark.isEmpty() && clearHistoryAtLoad_) {
        clearHistoryAtLoad_ = false;
        history()->clear();
    }
    later([this, opening, report] { completeLoad(opening, report); });
}

// A document the window wrote stands: its load has begun, and ends with the
// engine's report or, if none comes, once the engine is idle.
void PageView::takeOwnWord(const QString& mark)
{
    if (engineLoad_ && engineLoad_->load.writesDocument() && mark == QString::number(engineLoad_->load.mark) &&
        !engineLoad_->started)
        markStarted();
}

void PageView::completeLoad(quint64 opening, const QJsonObject& report)
{
    if (opening != opening_)
        return;
    pagePending_ = false;
    // The page came from a request made before a reload was asked: it is
    // asked for again, and only the page that answers the reload reports.
    if (reloadOwed_) {
        reloadOwed_ = false;
        reload();
        return;
    }
    const bool ours = !pageOrigin_.isEmpty() && field(report, "origin") == pageOrigin_;
    documentToken_ = ours ? field(report, "token") : QString();
    sendingToken_.clear();
    emit loaded(ours ? PageSnapshot::fromJson(report.value(QLatin1String("snapshot")).toObject()) : PageSnapshot{});
}

void PageView::takeMessage(const QJsonObject& message)
{
    const QString kind = field(message, "kind");
    if (kind == QLatin1String("waitShown")) {
        takeOwnWord(field(message, "wait"));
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
    const QString kind = field(message, "kind");
    if (!token.isEmpty() && token == sendingToken_ && kind == QLatin1String("clickWhileSending")) {
        emit clickedWhileSending(PageSnapshot::fromJson(message.value(QLatin1String("snapshot")).toObject()));
        return;
    }
    if (token.isEmpty() || token != documentToken_)
        return;
    if (kind == QLatin1String("leave")) {
        if (message.value(QLatin1String("sending")).toBool())
            sendingToken_ = documentToken_;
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
