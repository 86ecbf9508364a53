#pragma once

#include "console/pages/PageAddress.h"
#include "console/pages/PageBridge.h"
#include "console/pages/PageLoad.h"
#include "console/pages/PageSnapshot.h"
#include "console/pages/TopLevelRequestWatch.h"

#include <QByteArray>
#include <QJsonObject>
#include <QTimer>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <deque>
#include <memory>
#include <optional>

namespace ov::console {

// How a window opens a page.
struct PageOpenOptions {
    bool noHistory = false;   // the history forgets the pages before once this one has loaded
    QByteArray authorization; // the top-level request's "Authorization"; empty: none
};

// A window's browser: one web view and its bridge for the life of the window,
// on a profile that keeps nothing on disk. It reports the operator's clicks,
// context menus and drags in its page, and each completed page, as snapshots.
//
// Openings. Each opening of the window (open, showWaitPage, reset, reload)
// has a number of its own and is one load that ends in its page or, for a
// page the server refuses, in its refusal, and in nothing else:
// - A reload is a GET of the address the window last reached by GET (its
//   own opening, a link or a form sent by GET the page followed, a redirect),
//   with the "Authorization" that request carried: the answer to a form sent
//   by POST is never asked for again, as a browser would only after asking
//   the operator. A reload while the window's last page opening (or reload)
//   has not yet brought its page never takes that opening's place: when the
//   opening's request has not yet left, its page comes afresh anyway; when it
//   has, the server may have made the page before the reload was asked, so
//   the reload is made once that page has come (the page is not reported,
//   the reload's is). The reload never brings back the page the opening
//   leaves. After the wait page or a reset a reload has nothing to load.
// - The engine holds one load of the window at a time. An opening that comes
//   while the engine loads stops that load (a wait page is let to end: the
//   opening after it is its next step) and is handed over only once the
//   engine has reported the end of every load before it. One load signal of
//   the engine may stand for several overlapping loads and carry the address
//   of one and the outcome of another; with one load in the engine each
//   signal is that load's.
// - The engine reports its load signals from the event loop, after the fact
//   and in order, while its loading state is current. A load is handed over
//   from the loop once the state is idle and no signal is outstanding, so the
//   first start reported after the handing, and the end after it, are the
//   load's own. A load counts as started once the engine asks whether its
//   navigation (the same address) may go on, reports its start, or the
//   window's own document says it stands.
// - A load the engine drops before it starts (no question, no signal, the
//   engine idle) is handed over again, at most a few times. The engine asks
//   before any request leaves, so a load handed again was never sent and no
//   page is asked for twice. So is a page load that started and ended (or
//   went quiet) before its request left, with no answer for its address: a
//   navigation or commit of the document before took its place. A request
//   leaving is seen as the engine hands it out (TopLevelRequestWatch). Signals that never come (one signal for loads
//   the engine merged) are caught by looking at the engine's state twice
//   over, a turn of the loop apart.
// - A refusal (404, 401) is reported only at the end of the opening's own
//   load, for its address, naming the page the opening asked for; a refusal
//   of an earlier opening is never reported.
// - A completion is the opening's only if the question was asked, and
//   answered, after its load started: every document shown before the
//   handing was marked left behind first and never completes. A document the
//   window writes (the wait page, the blank page) carries the opening's own
//   number instead. So nothing an earlier opening loads reaches a later one.
//
// One form, one submission: while a form the window's document sent to
// itself is on its way, the document sends no other (a double-click, Enter
// twice, a click during the answer, a form sent by script); once a
// navigation has ended and nothing loads, the document may send again.
//
// Only the document that last completed at the top level (the window's
// document) reports, and only while it is current: a navigation that the
// window starts, a navigation of any frame, or the document's own unloading
// ends it. A document completes once, when it has loaded and is still shown;
// a frame's navigation takes no completion from its opening. A document of
// another origin than the last page address opened here (the wait text,
// about:blank, a page reached through a link elsewhere) reports nothing but
// an empty completion.
class PageView : public QWebEngineView {
    Q_OBJECT
public:
    explicit PageView(const PagePolicy& policy = {}, QWidget* parent = nullptr);
    ~PageView() override;

    void setPolicy(const PagePolicy& policy);

    void open(const PageAddress& address, const PageOpenOptions& options = {});
    // A blank document whose body is the wait text; a page opened next follows it.
    void showWaitPage();
    // The wait text as the body of the document shown now.
    void writeWaitText();
    // An empty body for the document shown now.
    void clearBody();
    // Drops whatever is shown or loading for a blank page; nothing reports
    // until the next opening.
    void reset();
    // The page shown, loaded again as an opening of its own (see above).
    void reload();

    // The window's document is set: a completed top-level page that still reports.
    bool hasDocument() const { return !documentToken_.isEmpty(); }
    // A form the window's document sent has left for the server and its answer has not yet ended.
    bool formOnItsWay() const { return formOnItsWay_; }

    // The request of the window's last opening has left for the server and its page has not come.
    bool pageOnItsWay() const { return pagePending_ && openingSent_; }

    static QString waitText();

signals:
    void clicked(const ov::console::PageSnapshot& snapshot);
    void contextMenuAsked(const ov::console::PageSnapshot& snapshot);
    void dragStarted(const ov::console::PageSnapshot& snapshot, const QString& nonce);
    void dragEnded(const QString& nonce);
    void loaded(const ov::console::PageSnapshot& snapshot);
    // The server answered the page of the window's last opening with an error status
    // (404, 401, ...) instead of the page; the view shows the browser's error page.
    // The address is the one the opening asked for.
    void refused(int httpStatus, const QUrl& url);
    // The window opened a page: what the last page brought is over.
    void opening();
    // A click in the document that sent its form, while it still shows and
    // the answer is on its way (the document no longer reports otherwise).
    void clickedWhileSending(const ov::console::PageSnapshot& snapshot);

protected:
    // Tab from the page's last stop, or Backtab from its first.
    bool focusNextPrevChild(bool next) override;

private:
    class Page;
    // A page the window reached by GET, and the "Authorization" its request carried.
    struct ReachedPage {
        QUrl address;
        QByteArray authorization;
    };
    // The load in the engine, from its handing until its end.
    struct EngineLoad {
        PageLoad load;
        quint64 opening = 0;    // the opening it belongs to
        QUrl address;           // where the engine took it (redirects followed)
        bool started = false;   // the engine began it
        bool startReported = false;
        bool sent = false;      // its request left for the server
        int handings = 1;
        int quietChecks = 0;    // checks in a row that found the engine idle
    };

    void installScripts();
    void openPage(PageLoad load);
    void beginOpening(PageLoad load);
    bool openingIsWaitPage() const;
    void stopEngineLoad();
    bool engineBusy() const;
    void handNext();
    void hand(const PageLoad& load);
    void startInEngine(const PageLoad& load);
    void writeDocument(quint64 mark, const QString& body);
    void leaveDocument();
    void writeBody(const QString& body);
    void markStarted();
    void endEngineLoad(const QWebEngineLoadingInfo* info);
    static bool droppedUnsent(const EngineLoad& ended, const QWebEngineLoadingInfo* info);
    bool handAgain(const EngineLoad& dropped);
    void endSubmissionWhenIdle();
    void settle();
    void watchEngineLoad();
    void onTopLevelNavigation(const QUrl& url, QWebEnginePage::NavigationType type);
    bool refusesForms() const { return pageOrigin_.isEmpty(); }
    void onFrameNavigation();
    void onTopLevelRequest(const TopLevelRequest& request);
    QByteArray authorizationSent(const TopLevelRequest& request) const;
    void onLoadingChanged(const QWebEngineLoadingInfo& info);
    void askCompletion();
    void takeCompletion(quint64 opening, bool asked, const QJsonObject& report);
    void completeLoad(quint64 opening, const QJsonObject& report);
    void takeOwnWord(const QString& mark);
    void takeMessage(const QJsonObject& message);
    void dispatch(const QJsonObject& message);
    template <typename F> void later(F&& step);

    PagePolicy policy_;
    PageBridge bridge_;
    QString pageOrigin_;
    QString documentToken_;
    QString sendingToken_; // the document that left for its form's answer, until the next document or opening
    quint64 opening_ = 0;         // the number of the window's last opening
    quint64 openingMark_ = 0;     // the document the window wrote for it (0: none)
    bool openingStarted_ = false; // its page (or reload) has started in the engine
    bool openingSent_ = false;    // its page's request has left for the server
    bool pagePending_ = false;    // the last opening is a page (or reload) that has not yet brought it
    bool reloadOwed_ = false;     // a reload asked while its sent page was on its way
    bool formOnItsWay_ = false;   // a form's top-level navigation began and has not been seen to end
    std::optional<ReachedPage> lastGet_; // what a reload loads; none after the wait page or a reset
    quint64 stoppedFor_ = 0;      // the opening that stopped the engine last
    quint64 lastMark_ = 0;
    bool clearHistoryAtLoad_ = false;
    bool reportedLoading_ = false; // the engine reported a start and not yet its end
    std::deque<PageLoad> steps_;   // the opening's loads not yet handed over
    std::optional<EngineLoad> engineLoad_;
    QTimer settleTimer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace ov::console
