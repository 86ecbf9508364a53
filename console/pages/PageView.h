#pragma once

#include "console/pages/PageAddress.h"
#include "console/pages/PageBridge.h"
#include "console/pages/PageSnapshot.h"

#include <QByteArray>
#include <QJsonObject>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>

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
// Only the document that last completed at the top level (the window's
// document) reports, and only while it is current: a navigation that the
// window starts, a navigation of any frame, or the document's own unloading
// ends it. A document completes once, when it has loaded and is still shown;
// one that an opening of the window left behind never completes, while a
// frame's navigation takes no completion from its opening. A document of another origin than the last page address opened
// here (the wait text, about:blank, a page reached through a link elsewhere)
// reports nothing but an empty completion.
class PageView : public QWebEngineView {
    Q_OBJECT
public:
    explicit PageView(const PagePolicy& policy = {}, QWidget* parent = nullptr);
    ~PageView() override;

    void setPolicy(const PagePolicy& policy);

    void open(const PageAddress& address, const PageOpenOptions& options = {});
    // A blank document whose body is the wait text.
    void showWaitPage();
    // The wait text as the body of the document shown now.
    void writeWaitText();
    // An empty body for the document shown now.
    void clearBody();
    // Drops whatever is shown or loading for a blank page; nothing reports
    // until the next opening.
    void reset();

    // The window's document is set: a completed top-level page that still reports.
    bool hasDocument() const { return !documentToken_.isEmpty(); }

    static QString waitText();

signals:
    void clicked(const ov::console::PageSnapshot& snapshot);
    void contextMenuAsked(const ov::console::PageSnapshot& snapshot);
    void dragStarted(const ov::console::PageSnapshot& snapshot, const QString& nonce);
    void dragEnded(const QString& nonce);
    void loaded(const ov::console::PageSnapshot& snapshot);
    // The server answered the page of the window's last opening with an error status
    // (404, 401, ...) instead of the page; the view shows the browser's error page.
    void refused(int httpStatus, const QUrl& url);
    // The window opened a page: what the last page brought is over.
    void opening();

private:
    class Page;
    // A top-level load as the window hands it to the engine.
    struct Load {
        QWebEngineHttpRequest request;
        bool noHistory = false;
    };

    void startOwnNavigation();
    void leaveDocument();
    void writeBody(const QString& body);
    void load(Load next);
    void onTopLevelNavigation();
    void loadAgainWhenDropped();
    void onFrameNavigation();
    void onLoadFinished(bool ok);
    void onLoadingChanged(const QWebEngineLoadingInfo& info);
    void askCompletion();
    void takeCompletion(quint64 generation, bool loadStarted, const QJsonObject& report);
    void completeLoad(quint64 generation, const QJsonObject& report);
    void takeWaitShown(const QString& wait);
    void takeMessage(const QJsonObject& message);
    void dispatch(const QJsonObject& message);
    template <typename F> void later(F&& step);

    PagePolicy policy_;
    PageBridge bridge_;
    QString pageOrigin_;
    QString documentToken_;
    quint64 generation_ = 0;
    bool waitPageLoading_ = false;
    quint64 waitPageNumber_ = 0; // marks the wait page last asked for
    bool clearHistoryAtLoad_ = false;
    std::optional<Load> pendingOpen_;
    // The last load handed to the engine, until the engine starts it.
    std::optional<Load> unstartedLoad_;
    int loadsAgain_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace ov::console
