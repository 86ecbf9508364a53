#include "console/pages/OperatorAuthorization.h"
#include "console/pages/PageView.h"
#include "OperatorInput.h"
#include "tests/support/FixturePageServer.h"
#include "tests/support/WebTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QUrlQuery>
#include <QWebEngineHistory>
#include <QWebEngineScriptCollection>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace ov::console;
using ov::test::FixturePageServer;
using ov::test::OperatorInput;
using ov::test::RecordedRequest;
using ov::test::runFor;
using ov::test::waitFor;

namespace {

// What the view reported, in order: "load:<ids>" or "click:<ids>", the ids of
// the snapshot's chain joined by "/" ("-" for an element without one).
QString idsOf(const PageSnapshot& snapshot)
{
    QStringList ids;
    for (const ElementSnapshot& element : snapshot.chain)
        ids.append(element.id.isEmpty() ? QStringLiteral("-") : element.id);
    return ids.join(QLatin1Char('/'));
}

class PageViewTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ov::test::useWebApplication();
        server = new FixturePageServer;
        elsewhere = new FixturePageServer;
        view = new PageView;
        view->resize(400, 300);
        view->show();
    }

    void SetUp() override
    {
        server->clearRequests();
        view->setPolicy({});
        connections = {
            QObject::connect(view, &PageView::loaded, [this](const PageSnapshot& s) { log.append("load:" + idsOf(s)); last = s; }),
            QObject::connect(view, &PageView::clicked, [this](const PageSnapshot& s) { log.append("click:" + idsOf(s)); last = s; }),
            QObject::connect(view, &PageView::contextMenuAsked,
                             [this](const PageSnapshot& s) { log.append("contextmenu:" + idsOf(s)); }),
        };
    }

    void TearDown() override
    {
        for (const auto& connection : connections)
            QObject::disconnect(connection);
    }

    PageAddress address(const QString& path, const FixturePageServer* host = server) const
    {
        return PageAddress({host->host(), host->port()}, path);
    }

    // Opens a page and waits for its completion report.
    void openAndWait(const PageAddress& page, const PageOpenOptions& options = {})
    {
        log.clear();
        view->open(page, options);
        ASSERT_TRUE(waitFor([&] { return !log.isEmpty(); })) << page.text().toStdString();
    }

    QVariant evaluate(const QString& script) { return ov::test::evaluate(view, script); }

    void clickElement(const QString& id)
    {
        evaluate(QStringLiteral("document.getElementById('%1').click(); true").arg(id));
    }

    static inline FixturePageServer* server = nullptr;
    static inline FixturePageServer* elsewhere = nullptr;
    static inline PageView* view = nullptr;

    QStringList log;
    PageSnapshot last;
    QList<QMetaObject::Connection> connections;
};

TEST_F(PageViewTest, OperatorHeaderGoesOnTheTopLevelRequestOnly)
{
    struct Case {
        QString name, password;
        QByteArray header;
    };
    for (const Case& c : {Case{"", "", "Basic Og=="}, Case{"anna", "s3cret", "Basic YW5uYTpzM2NyZXQ="}}) {
        server->clearRequests();
        openAndWait(address("/pages/frame.html"), {false, operatorAuthorization(c.name, c.password)});
        ASSERT_TRUE(waitFor([&] { return !server->requestsFor("/pages/inner.html").isEmpty(); }));
        EXPECT_EQ(server->requestsFor("/pages/frame.html").value(0).header("Authorization"), c.header);
        EXPECT_FALSE(server->requestsFor("/pages/inner.html").value(0).hasHeader("Authorization"));
    }
    // A link that the page follows carries none either.
    openAndWait(address("/pages/marker.html"), {false, operatorAuthorization("anna", "x")});
    log.clear();
    clickElement("cmdSuccess");
    ASSERT_TRUE(waitFor([&] { return log.size() == 2; })) << log.join(' ').toStdString();
    EXPECT_FALSE(server->requestsFor("/pages/result.html").value(0).hasHeader("Authorization"));
    // A plain opening sends no header at all.
    server->clearRequests();
    openAndWait(address("/pages/marker.html"));
    EXPECT_FALSE(server->requestsFor("/pages/marker.html").value(0).hasHeader("Authorization"));
}

// A reload asks again, by GET and once, for the address the view last
// reached by GET, with the header that request carried: the opening's own,
// a form sent by GET or a link, never the answer of a form sent by POST.
TEST_F(PageViewTest, AReloadAsksByGetForTheAddressLastReachedByGet)
{
    const QByteArray header = operatorAuthorization("anna", "s3cret");
    const auto follow = [&](const char* id, const char* shownAfter) {
        return [=, this] {
            clickElement(id);
            ASSERT_TRUE(waitFor([&] {
                return view->hasDocument() && evaluate("document.body ? document.body.id : ''").toString() == shownAfter;
            })) << id;
        };
    };
    const struct {
        const char* name;
        std::function<void()> steps; // after the form page was opened with the operator's header
        int posts;                   // forms sent by POST on the way
        const char* path;            // what the reload asks for
        const char* query;
        bool header;
    } cases[] = {
        {"the opening itself", [] {}, 0, "/pages/form.html", "", true},
        {"the answer of a form sent by POST", follow("sendPost", "answerPage"), 1, "/pages/form.html", "", true},
        {"the answer of a form sent by GET", follow("sendGet", "answerPage"), 0, "/pages/answer.html", "amount=10", false},
        {"the page the server sends a POST's answer on to (303)", follow("sendPostOn", "answerPage"), 1,
         "/pages/answer.html", "sent=on", false},
        {"a page a link leads to", follow("follow", "answerPage"), 0, "/pages/answer.html", "sent=link", false},
        {"a link out of a POST's answer",
         [&] {
             follow("sendPost", "answerPage")();
             follow("back", "formPage")();
         },
         1, "/pages/form.html", "from=answer", false},
    };
    server->redirect("/pages/sent.html", "/pages/answer.html?sent=on");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->clearRequests();
        openAndWait(address("/pages/form.html"), {false, header});
        c.steps();
        runFor(100);
        const qsizetype before = server->requests().size();
        log.clear();
        view->reload();
        ASSERT_TRUE(waitFor([&] { return !log.isEmpty(); }));
        runFor(300);
        EXPECT_EQ(server->requestsFor("/pages/answer.html", "POST").size() + server->requestsFor("/pages/sent.html", "POST").size(),
                  c.posts);
        ASSERT_EQ(server->requests().size(), before + 1);
        const RecordedRequest reload = server->requests().last();
        EXPECT_EQ(reload.method, "GET");
        EXPECT_EQ(reload.path, c.path);
        EXPECT_EQ(reload.query, c.query);
        EXPECT_EQ(reload.header("Authorization"), c.header ? header : QByteArray());
        EXPECT_EQ(log.size(), 1);
        EXPECT_EQ(evaluate("location.pathname + location.search").toString(),
                  QString::fromLatin1(c.path) + (*c.query ? "?" : "") + c.query);
    }
}

TEST_F(PageViewTest, QueryValueArrivesWhole)
{
    const QString value = QString::fromUtf8("a&b?c=d #1+2 caf\xc3\xa9");
    openAndWait(address("/pages/result.html").add("Message", value).add("msgID", "1025"));
    const QUrlQuery query(server->requestsFor("/pages/result.html").value(0).query);
    EXPECT_EQ(query.queryItemValue("Message", QUrl::FullyDecoded), value);
    EXPECT_EQ(query.queryItemValue("msgID"), "1025");
}

TEST_F(PageViewTest, BodyReportsOnLoadWithTheRootElementsAttributes)
{
    openAndWait(address("/pages/result.html"));
    EXPECT_EQ(log, QStringList{"load:cmdSuccess/ovInstance"});
    ASSERT_EQ(last.chain.size(), 2);
    EXPECT_TRUE(last.chain[1].attributes.contains(std::pair<QString, QString>("billid", "5")));
}

TEST_F(PageViewTest, ClickReportsTheChainAndTheControls)
{
    openAndWait(address("/pages/marker.html"));
    log.clear();
    clickElement("cmdCancel");
    ASSERT_TRUE(waitFor([&] { return !log.isEmpty(); }));
    EXPECT_EQ(log, QStringList{"click:cmdCancel/ovInstance/-/-"});
    ASSERT_EQ(last.controls.size(), 2);
    EXPECT_EQ(last.controls[0].id, "txtCredit");
    EXPECT_EQ(last.controls[0].value, "2.50");
    EXPECT_TRUE(last.controls[1].checked);
}

TEST_F(PageViewTest, LinkInsideMarkerReportsItsClickOnceThenTheNewPageLoads)
{
    openAndWait(address("/pages/marker.html"));
    log.clear();
    clickElement("cmdSuccess");
    ASSERT_TRUE(waitFor([&] { return log.size() >= 2; }));
    runFor(200);
    EXPECT_EQ(log, (QStringList{"click:cmdSuccess/ovInstance/-/-", "load:cmdSuccess/ovInstance"}));
}

// The engine now and then creates a document without the bridge in it: the
// document gets it when its load is reported, so the page still completes as
// the window's own and reports the operator's clicks.
TEST_F(PageViewTest, ADocumentTheBridgeMissedStillCompletesAndReports)
{
    view->page()->scripts().clear(); // the next test's set-up puts the scripts back
    openAndWait(address("/pages/result.html"));
    EXPECT_EQ(log, QStringList{"load:cmdSuccess/ovInstance"});
    EXPECT_TRUE(view->hasDocument());
    openAndWait(address("/pages/marker.html"));
    log.clear();
    clickElement("cmdCancel");
    ASSERT_TRUE(waitFor([&] { return !log.isEmpty(); }));
    EXPECT_EQ(log, QStringList{"click:cmdCancel/ovInstance/-/-"});
}

// Errors that scripts of the view's pages raised and nobody caught, as the
// engine reports them; the bridge raises none, whatever the engine does.
class UncaughtScriptErrors {
public:
    UncaughtScriptErrors() { previous = qInstallMessageHandler(&UncaughtScriptErrors::take); }
    ~UncaughtScriptErrors() { qInstallMessageHandler(previous); }
    QStringList seen() const { return errors; }

private:
    static void take(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (context.category && qstrcmp(context.category, "js") == 0 && text.contains("Uncaught"))
            errors.append(text);
        previous(type, context, text);
    }
    static inline QtMessageHandler previous = nullptr;
    static inline QStringList errors;
};

// The window opens pages faster than they load: the page it opened last
// completes exactly once, as its own (nothing of an opening it gave up is
// reported), and then reports the operator's clicks over one working channel.
TEST_F(PageViewTest, OverlappingOpeningsCompleteOnlyTheLastOnceAndItReports)
{
    const PageAddress marker = address("/pages/marker.html");
    const PageAddress result = address("/pages/result.html");
    const struct {
        const char* name;
        std::function<void(int gapMs)> steps; // ends with the opening of marker.html
        bool waitPageFirst = false;           // the wait page completes, empty, as the opening's first step
    } cases[] = {
        {"the page shown, opened again twice", [&](int gap) {
             openAndWait(marker);
             view->open(marker);
             runFor(gap);
             view->open(marker);
         }},
        {"open, reload, open again", [&](int gap) {
             view->open(marker);
             runFor(gap);
             view->reload();
             runFor(gap);
             view->open(marker);
         }},
        {"another page, reloaded, then the page", [&](int gap) {
             openAndWait(result);
             view->reload();
             runFor(gap);
             view->open(marker);
         }},
        {"a navigation that replaces one still loading", [&](int gap) {
             server->hold("/pages/result.html");
             view->open(result);
             waitFor([&] { return !server->requestsFor("/pages/result.html").isEmpty(); });
             runFor(gap);
             view->open(marker);
             runFor(gap);
             server->release("/pages/result.html");
         }},
        {"the wait page, then the page opened twice", [&](int gap) {
             view->showWaitPage();
             view->open(marker);
             runFor(gap);
             view->open(marker);
         }, true},
    };
    const UncaughtScriptErrors scriptErrors;
    for (const auto& c : cases) {
        for (const int gap : {0, 1, 2, 5, 10, 20, 30}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(gap) + " ms apart");
            server->clearRequests();
            QStringList sinceLastOpening;
            const auto opened = QObject::connect(view, &PageView::opening, [&] { sinceLastOpening.clear(); });
            const auto loads = QObject::connect(view, &PageView::loaded,
                                                [&](const PageSnapshot& s) { sinceLastOpening.append("load:" + idsOf(s)); });
            c.steps(gap);
            const auto pageCompleted = [&] {
                const qsizetype waitPage = c.waitPageFirst && sinceLastOpening.value(0) == "load:" ? 1 : 0;
                return sinceLastOpening.size() > waitPage;
            };
            ASSERT_TRUE(waitFor(pageCompleted));
            // Whatever of the openings before still reaches the view comes now.
            runFor(300);
            QObject::disconnect(opened);
            QObject::disconnect(loads);
            if (c.waitPageFirst && sinceLastOpening.value(0) == "load:")
                sinceLastOpening.removeFirst();
            EXPECT_EQ(sinceLastOpening.join(' ').toStdString(), "load:-/-");
            EXPECT_TRUE(view->hasDocument());
            log.clear();
            clickElement("cmdCancel");
            ASSERT_TRUE(waitFor([&] { return !log.isEmpty(); }));
            runFor(100);
            EXPECT_EQ(log.join(' ').toStdString(), "click:cmdCancel/ovInstance/-/-");
        }
    }
    EXPECT_EQ(scriptErrors.seen().join('\n').toStdString(), "");
}

TEST_F(PageViewTest, WaitPageCompletesWithNothing)
{
    log.clear();
    view->showWaitPage();
    ASSERT_TRUE(waitFor([&] { return !log.isEmpty(); }));
    EXPECT_EQ(log, QStringList{"load:"});
    EXPECT_TRUE(evaluate("document.body.innerText").toString().contains("Getting data from the server. Please wait!"));
    EXPECT_FALSE(view->hasDocument());
}

TEST_F(PageViewTest, WaitPageStaysUntilTheHeldPageArrives)
{
    server->hold("/pages/result.html");
    log.clear();
    view->showWaitPage();
    view->open(address("/pages/result.html"));
    ASSERT_TRUE(waitFor([&] { return !server->requestsFor("/pages/result.html").isEmpty(); }));
    EXPECT_TRUE(evaluate("document.body.innerText").toString().contains("Please wait!"));
    server->release("/pages/result.html");
    ASSERT_TRUE(waitFor([&] { return log.size() == 2; }));
    EXPECT_EQ(log, (QStringList{"load:", "load:cmdSuccess/ovInstance"}));
}

// A blank page asked for at once before the wait page (the window was just
// unloaded) may finish as the one load the engine reports for both: the wait
// page itself then gets no load signal of its own. Its queued page must still
// open. Signals of the page are held back here until the page has been asked
// for, so no load signal reaches the view for the blank page or the wait page.
TEST_F(PageViewTest, WaitPageAfterAResetOpensItsPageWithoutALoadSignal)
{
    const struct {
        const char* name;
        std::function<void()> before;
    } cases[] = {
        {"a page shown", [&] { openAndWait(address("/pages/marker.html")); }},
        {"a page still loading", [&] { view->open(address("/pages/marker.html")); }},
        {"a wait page still loading", [&] {
             view->showWaitPage();
             view->open(address("/pages/marker.html"));
         }},
    };
    for (const auto& c : cases) {
        c.before();
        server->clearRequests();
        server->hold("/pages/result.html");
        log.clear();
        view->page()->blockSignals(true);
        view->reset();
        view->showWaitPage();
        view->open(address("/pages/result.html"));
        const bool asked = waitFor([&] { return !server->requestsFor("/pages/result.html").isEmpty(); }, 5000);
        view->page()->blockSignals(false);
        server->release("/pages/result.html");
        EXPECT_TRUE(asked) << c.name;
        ASSERT_TRUE(waitFor([&] { return log.contains("load:cmdSuccess/ovInstance"); })) << c.name;
    }
}

// Unloaded and loaded again at once, over and over: each time the page opened
// over the wait text arrives, and only that page.
TEST_F(PageViewTest, WaitPageRightAfterAResetOpensItsPage)
{
    for (int round = 0; round < 5; ++round) {
        openAndWait(address("/pages/marker.html"));
        server->clearRequests();
        log.clear();
        view->reset();
        view->showWaitPage();
        view->open(address("/pages/result.html"));
        ASSERT_TRUE(waitFor([&] { return log.contains("load:cmdSuccess/ovInstance"); })) << round << log.join(' ').toStdString();
        EXPECT_EQ(server->requestsFor("/pages/result.html").size(), 1) << round;
        EXPECT_TRUE(view->hasDocument()) << round;
    }
}

// On a busy machine the window's event loop runs late: the engine has already
// taken the answer to the page opened before and is about to show it when the
// next opening is handed over. The engine may then drop that opening without
// a word (no request, no load signal of its own) and show the page before: the
// page opened last must still come, once, and be the only one reported. The
// loop is held here as a busy machine would hold it.
TEST_F(PageViewTest, AnOpeningHandedWhileTheLastPageIsAboutToShowStillComes)
{
    const PageAddress first = address("/pages/result.html");
    const PageAddress refused = address("/pages/missing.html");
    const PageAddress last = address("/pages/marker.html");
    const auto handOver = [&](const PageAddress& page, int runMs, int holdMs) {
        view->open(page);
        waitFor([&] { return !server->requestsFor(page.url().path()).isEmpty(); }, 2000);
        runFor(runMs);
        QThread::msleep(holdMs);
    };
    const struct {
        const char* name;
        std::function<void()> steps; // ends with the page before the last one handed over
    } cases[] = {
        {"its answer taken 10 ms before", [&] { handOver(first, 10, 300); }},
        {"its answer taken 30 ms before", [&] { handOver(first, 30, 300); }},
        {"its answer taken 60 ms before", [&] { handOver(first, 60, 300); }},
        {"then a page the server refuses", [&] {
             handOver(first, 0, 600);
             handOver(refused, 0, 600);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openAndWait(address("/pages/inner.html"));
        server->clearRequests();
        view->showWaitPage();
        c.steps();
        log.clear();
        QSignalSpy refusals(view, &PageView::refused);
        view->open(last);
        ASSERT_TRUE(waitFor([&] { return log.contains("load:-/-"); })) << log.join(' ').toStdString();
        runFor(300);
        EXPECT_EQ(log.join(' ').toStdString(), "load:-/-");
        EXPECT_EQ(refusals.count(), 0);
        EXPECT_EQ(server->requestsFor("/pages/marker.html").size(), 1);
        EXPECT_EQ(evaluate("location.pathname").toString(), "/pages/marker.html");
        EXPECT_TRUE(view->hasDocument());
    }
}

TEST_F(PageViewTest, FrameNavigationSilencesThePage)
{
    openAndWait(address("/pages/frame.html"));
    ASSERT_TRUE(view->hasDocument());
    log.clear();
    clickElement("cmdCancel");
    ASSERT_TRUE(waitFor([&] { return !log.isEmpty(); }));
    evaluate("document.getElementById('inner').src = '/pages/inner-next.html'; true");
    ASSERT_TRUE(waitFor([&] { return !server->requestsFor("/pages/inner-next.html").isEmpty(); }));
    runFor(100);
    EXPECT_FALSE(view->hasDocument());
    clickElement("cmdCancel");
    runFor(300);
    EXPECT_EQ(log, QStringList{"click:cmdCancel/ovInstance/-/-"});
}

// A page whose frame navigates right after its load, at delays that fall
// before, while and after the window asks for its completion: the opening
// completes every time, with the page's own snapshot.
TEST_F(PageViewTest, AFrameNavigatingAfterTheLoadLosesNoCompletion)
{
    constexpr int RoundsEach = 4;
    const QString page = QStringLiteral(
        "<html id=\"ovInstance\"><body id=\"cmdSuccess\"><iframe id=\"inner\" src=\"/pages/inner.html\"></iframe>"
        "<script>window.addEventListener('load', function () { setTimeout(function () {"
        " document.getElementById('inner').src = '/pages/inner-next.html'; }, %1); });</script></body></html>");
    for (const int delayMs : {0, 1, 2, 3, 5, 8, 12, 20, 35, 50}) {
        server->setBody("/pages/frame-soon.html", page.arg(delayMs).toUtf8());
        for (int round = 0; round < RoundsEach; ++round) {
            const qsizetype framesBefore = server->requestsFor("/pages/inner-next.html").size();
            log.clear();
            view->open(address("/pages/frame-soon.html"));
            ASSERT_TRUE(waitFor([&] { return !log.isEmpty(); })) << delayMs << " ms, round " << round;
            EXPECT_EQ(log, QStringList{"load:cmdSuccess/ovInstance"}) << delayMs << " ms, round " << round;
            // The next round starts once this page's frame has gone on.
            ASSERT_TRUE(waitFor([&] { return server->requestsFor("/pages/inner-next.html").size() > framesBefore; }));
        }
    }
}

TEST_F(PageViewTest, PageOfAnotherOriginYieldsNoCommand)
{
    server->setBody("/pages/away.html", QStringLiteral("<html><body><div id=\"ovInstance\"><a id=\"cmdSuccess\" href=\"%1/pages/result.html\">away</a>"
                                                       "</div></body></html>").arg(elsewhere->origin()).toUtf8());
    openAndWait(address("/pages/away.html"));
    log.clear();
    clickElement("cmdSuccess");
    ASSERT_TRUE(waitFor([&] { return log.size() == 2; }));
    // Its completion reports an empty page, and its clicks report nothing.
    EXPECT_EQ(log, (QStringList{"click:cmdSuccess/ovInstance/-/-", "load:"}));
    EXPECT_FALSE(view->hasDocument());
    log.clear();
    evaluate("document.body.click(); true");
    runFor(300);
    EXPECT_TRUE(log.isEmpty());
    // The same page opened as the page address does report.
    openAndWait(address("/pages/result.html", elsewhere));
    EXPECT_EQ(log, QStringList{"load:cmdSuccess/ovInstance"});
}

TEST_F(PageViewTest, NoContextMenuUnlessAllowed)
{
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    int menus = 0;
    const auto counting = QObject::connect(view, &QWidget::customContextMenuRequested, [&] { ++menus; });
    for (const bool allowed : {false, true}) {
        view->setPolicy({true, allowed});
        openAndWait(address("/pages/marker.html"));
        runFor(100);
        log.clear();
        menus = 0;
        QWidget* target = view->focusProxy() ? view->focusProxy() : view;
        QTest::mouseClick(target, Qt::RightButton, {}, QPoint(20, 20));
        ASSERT_TRUE(waitFor([&] { return !log.isEmpty(); })) << allowed;
        // The engine asks for its menu apart from the page's report: an allowed one may come later.
        if (allowed) {
            EXPECT_TRUE(waitFor([&] { return menus > 0; }));
        }
        runFor(300);
        EXPECT_TRUE(log.first().startsWith("contextmenu:")) << log.join(' ').toStdString();
        EXPECT_EQ(menus, allowed ? 1 : 0) << allowed;
    }
    QObject::disconnect(counting);
    view->setContextMenuPolicy(Qt::DefaultContextMenu);
}

TEST_F(PageViewTest, DragPutsItsNonceInTheDataAsPlainText)
{
    QString started, ended;
    connections.append(QObject::connect(view, &PageView::dragStarted, [&](const PageSnapshot& s, const QString& nonce) {
        log.append("drag:" + idsOf(s));
        started = nonce;
    }));
    connections.append(QObject::connect(view, &PageView::dragEnded, [&](const QString& nonce) { ended = nonce; }));
    openAndWait(address("/pages/marker.html"));
    log.clear();
    const QString carried = evaluate("var data = new DataTransfer();"
                                     "var button = document.getElementById('cmdCancel');"
                                     "button.dispatchEvent(new DragEvent('dragstart', {dataTransfer: data, bubbles: true}));"
                                     "button.dispatchEvent(new DragEvent('dragend', {bubbles: true}));"
                                     "data.getData('text/plain')").toString();
    ASSERT_TRUE(waitFor([&] { return !ended.isEmpty(); }));
    EXPECT_EQ(log, QStringList{"drag:cmdCancel/ovInstance/-/-"});
    EXPECT_EQ(started.size(), 32);
    EXPECT_EQ(carried, started);
    EXPECT_EQ(ended, started);
}

// One form, one submission: while a form's POST is on its way (the server
// holds its answer), what the operator or the page repeats is not sent, and
// the answer's page shows.
TEST_F(PageViewTest, AFormIsSentOnceWhileItsSubmissionIsOnItsWay)
{
    const QString booked = QStringLiteral("/pages/booked.html");
    server->setBody(booked, "<html><body id=\"bookedPage\"><p>booked</p></body></html>");
    OperatorInput input(view);
    const auto arrived = [&] { return waitFor([&] { return !server->requestsFor(booked).isEmpty(); }, 5000); };
    const auto byScript = [&](const char* statement) { evaluate(QString::fromLatin1(statement) + "; true"); };
    const struct {
        const char* name;
        std::function<void()> repeat;
        const char* body;
    } cases[] = {
        {"a double-click on its button", [&] { input.doubleClick("send", arrived); }, "amount=10"},
        {"Enter twice in its field", [&] { input.pressEnterTwice("amount", arrived); }, "amount=10"},
        {"a click on its button, then Enter, during the answer", [&] {
             input.click("send");
             arrived();
             input.click("send");
             input.pressEnterTwice("amount", [] {});
         }, "amount=10"},
        {"sent by script during the answer", [&] {
             byScript("document.getElementById('byScript').submit()");
             arrived();
             byScript("document.getElementById('byScript').submit()");
             byScript("document.getElementById('book').requestSubmit()");
         }, "amount=20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->hold(booked);
        openAndWait(address("/pages/once.html"));
        runFor(100);
        server->clearRequests();
        c.repeat();
        ASSERT_TRUE(arrived());
        // A second submission would be on the wire by now.
        runFor(300);
        server->release(booked);
        EXPECT_TRUE(waitFor([&] { return evaluate("document.body ? document.body.id : ''").toString() == "bookedPage"; }));
        runFor(200);
        const QList<RecordedRequest> sent = server->requestsFor(booked);
        EXPECT_EQ(sent.size(), 1);
        if (sent.isEmpty())
            continue;
        EXPECT_EQ(sent.first().method, "POST");
        EXPECT_EQ(sent.first().body, c.body);
    }
}

// A form is held back only while its submission is on its way: one its page
// sends its own way (the submission stopped) or one the server answers
// without a page (the document stays) may be sent again.
TEST_F(PageViewTest, AFormMaySendAgainOnceNothingIsOnItsWay)
{
    openAndWait(address("/pages/once.html"));
    runFor(100);
    server->clearRequests();
    OperatorInput input(view);
    input.click("sendOwnWay");
    EXPECT_TRUE(waitFor([&] { return evaluate("document.getElementById('ownWaySent').textContent").toString() == "1"; }));
    input.click("sendOwnWay");
    EXPECT_TRUE(waitFor([&] { return evaluate("document.getElementById('ownWaySent').textContent").toString() == "2"; }));
    EXPECT_TRUE(server->requestsFor("/pages/booked.html").isEmpty());
    const QString kept = QStringLiteral("/pages/kept.html");
    server->answerNoContent(kept);
    evaluate("document.getElementById('book').action = '/pages/kept.html'; true");
    for (int sent = 1; sent <= 2; ++sent) {
        input.click("send");
        ASSERT_TRUE(waitFor([&] { return server->requestsFor(kept).size() == sent; }, 5000)) << sent;
        EXPECT_TRUE(waitFor([&] { return !view->page()->isLoading(); }));
        runFor(200);
    }
    // So may one sent by script.
    evaluate("document.getElementById('byScript').action = '/pages/kept.html'; true");
    for (int sent = 3; sent <= 4; ++sent) {
        evaluate("document.getElementById('byScript').submit(); true");
        ASSERT_TRUE(waitFor([&] { return server->requestsFor(kept).size() == sent; }, 5000)) << sent;
        EXPECT_TRUE(waitFor([&] { return !view->page()->isLoading(); }));
        runFor(200);
    }
    EXPECT_EQ(evaluate("document.body ? document.body.id : ''").toString(), "oncePage");
    EXPECT_EQ(server->requestsFor(kept).size(), 4);
}

TEST_F(PageViewTest, NoHistoryForgetsThePagesBefore)
{
    openAndWait(address("/pages/marker.html"));
    openAndWait(address("/pages/result.html"));
    EXPECT_TRUE(view->history()->canGoBack());
    openAndWait(address("/pages/marker.html"), {true, {}});
    EXPECT_FALSE(view->history()->canGoBack());
}

// A snapshot in a form that shows every difference.
QString textOf(const PageSnapshot& snapshot)
{
    QStringList lines;
    for (const ElementSnapshot& element : snapshot.chain) {
        QStringList attributes;
        for (const auto& [name, value] : element.attributes)
            attributes.append(name + "=" + value);
        lines.append("element " + element.id + " [" + attributes.join(", ") + "]");
    }
    for (const ControlSnapshot& control : snapshot.controls)
        lines.append(QStringLiteral("control %1 %2 %3 %4").arg(control.id, control.name, control.value).arg(control.checked));
    return lines.join('\n');
}

// The reader fixture pages, shown in a real view, send the snapshots that
// their descriptions expect of the bridge.
TEST_F(PageViewTest, FixturePagesSendTheSnapshotsTheirDescriptionsExpect)
{
    const QDir pages(FixturePageServer::pagesFolder());
    const QStringList descriptions = pages.entryList({"*.json"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(descriptions.isEmpty());
    for (const QString& name : descriptions) {
        SCOPED_TRACE(name.toStdString());
        QFile file(pages.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonObject description = QJsonDocument::fromJson(file.readAll()).object();
        openAndWait(address("/" + description.value("page").toString()));
        const PageSnapshot onLoad = last;
        for (const QJsonValue& value : description.value("events").toArray()) {
            const QJsonObject event = value.toObject();
            PageSnapshot seen = onLoad;
            if (event.contains("click")) {
                log.clear();
                evaluate(QStringLiteral("document.querySelector('%1').click(); true").arg(event.value("click").toString()));
                ASSERT_TRUE(waitFor([&] { return !log.isEmpty(); }));
                seen = last;
            }
            EXPECT_EQ(textOf(seen), textOf(PageSnapshot::fromJson(event.value("snapshot").toObject())))
                << (event.contains("click") ? event.value("click").toString() : QString("load")).toStdString();
        }
    }
}

} // namespace
