/*
 * Shows the console's message box with pages from a local HTTP server, answers it through real
 * clicks, keys and window closes, and checks the approval it reports. Most tests go through
 * confirm, which hooks a reaction onto the box's page loads, makes the ShowForm call that returns
 * only once the box is answered, and then reads OVActionApproved. The server and the box are made
 * once and shared by the tests, so the request log is emptied before each test and the page body,
 * the reaction and a box still open are cleared after it.
 */
#include "DialogTestSupport.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

using namespace ov::console;
using namespace ov::test;

namespace {

class MessageBoxTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Qt widgets need an application object first, and setSite needs the port of a running
        // server, so these four steps keep their order.
        useWebApplication();
        server = new FixturePageServer;
        box = new frmMessageBox;
        box->setSite({server->host(), server->port()});
    }

    void SetUp() override { server->clearRequests(); }
    void TearDown() override
    {
        // Disconnecting a connection that is already gone, or was never made, only returns false,
        // so this holds after any test.
        QObject::disconnect(reaction);
        server->clearBody(pagePath);
        // The box outlives the test, so one left open here would still be showing when the next
        // test asks its question.
        if (box->isShown())
            box->ShowForm("cmdClose");
    }

    // Shows a confirmation and answers it as `respond` does once its page is shown.
    bool confirm(const QString& msgID, std::function<void(const QString&)> respond, std::int16_t style = 2)
    {
        // Connected before ShowForm, because that call does not return until some reaction has
        // answered the box.
        reaction = onEveryPage(box->browser(), std::move(respond));
        Watchdog watchdog(box);
        box->ShowForm("ShowMessage", "Are you sure?", msgID, "", style);
        // The reactions often capture the caller's locals by reference, so they must not run after
        // this call.
        QObject::disconnect(reaction);
        return box->OVActionApproved;
    }

    // With an empty log the index is -1, for which value() gives a default request, so the query
    // comes out empty instead of reading out of range.
    QUrlQuery lastQuery() const { return QUrlQuery(server->requestsFor(pagePath).value(server->requestsFor(pagePath).size() - 1).query); }

    static inline const QString pagePath = QStringLiteral("/OVM/OVMessageBox.asp");
    static inline FixturePageServer* server = nullptr;
    // Static, so that the captureless lambdas in the tests can reach it.
    static inline frmMessageBox* box = nullptr;
    QMetaObject::Connection reaction;
};

TEST_F(MessageBoxTest, CloseBoxAfterAnApprovalDeclines)
{
    EXPECT_TRUE(confirm("1025", [](const QString&) { clickIn(box->browser(), "cmdOK"); }));
    // The approval before this one left OVActionApproved true; closing the window has to turn it
    // back to false, and it also unloads the box.
    EXPECT_FALSE(confirm("1025", [](const QString&) { box->window()->close(); }));
    EXPECT_FALSE(box->isLoaded());
    // Unloaded, it loads again for the next message.
    EXPECT_TRUE(confirm("1025", [](const QString&) { clickIn(box->browser(), "cmdOK"); }));
    EXPECT_EQ(box->window()->windowTitle(), "DE Vidovur");
    EXPECT_EQ(box->window()->windowType(), Qt::Window);
    const qreal dpi = box->window()->screen()->logicalDotsPerInch();
    // The sizes are in 1440ths of a logical inch: at 96 dpi, 4420 gives 294.67, rounded to 295
    // pixels, and 1620 gives 108.
    EXPECT_EQ(box->window()->size(), QSize(qRound(4420 * dpi / 1440), qRound(1620 * dpi / 1440)));
}

// A confirmation opens with its default button focused, the first time, when
// shown again and after an unload: the operator's Enter answers it at once.
TEST_F(MessageBoxTest, AConfirmationOpensWithItsDefaultButtonFocused)
{
    for (const char* showing : {"first", "again", "after an unload"}) {
        SCOPED_TRACE(showing);
        if (QByteArray(showing) == "after an unload") {
            // Closing the window unloads the box, so the confirmation below has to load it anew.
            EXPECT_FALSE(confirm("1025", [](const QString&) { box->window()->close(); }));
        }
        bool focused = false;
        const bool approved = confirm("1025", [&](const QString&) {
            // The box is the operator's active window; its focus is where the console put it.
            box->window()->activateWindow();
            // Its page's button has the focus, and the window's keys go to the page.
            focused = waitFor([] {
                return evaluate(box->browser(), "document.activeElement ? document.activeElement.id : ''").toString() ==
                       "cmdOK";
            });
            // A web view passes its focus to an inner widget, its focus proxy, and key events have
            // to go to that one to reach the page.
            QWidget* keys = box->window()->focusWidget();
            EXPECT_EQ(keys, box->browser()->focusProxy()) << (keys ? keys->metaObject()->className() : "none");
            // With no focus widget the window is closed instead, which ends the ShowForm call and
            // lets the expectations below fail.
            if (keys) {
                // As the window system gives the focus back with the activation.
                keys->setFocus(Qt::ActiveWindowFocusReason);
                // The result is dropped; the round trip lets the page take in the focus change
                // before the key arrives.
                evaluate(box->browser(), "document.activeElement ? document.activeElement.id : ''");
                QTest::keyClick(keys, Qt::Key_Return);
            }
            else
                box->window()->close();
        });
        EXPECT_TRUE(focused);
        EXPECT_TRUE(approved);
        EXPECT_FALSE(box->isShown());
    }
}

TEST_F(MessageBoxTest, NoticeContinuesAfterEveryWayOfClosing)
{
    struct Case {
        const char* name;
        std::function<void()> close;
        bool approved;
    };
    // OK comes first, so an approval left over from it would show up in the two declining cases.
    const Case cases[] = {
        {"OK", [] { clickIn(box->browser(), "cmdOK"); }, true},
        {"Cancel", [] { clickIn(box->browser(), "cmdCancel"); }, false},
        {"close box", [] { box->window()->close(); }, false},
    };
    for (const Case& c : cases) {
        // Without this, a case that requested no page would be checked against the query of the
        // case before.
        server->clearRequests();
        EXPECT_EQ(confirm("1024", [&](const QString&) { c.close(); }, 1), c.approved) << c.name;
        EXPECT_FALSE(box->isShown()) << c.name;
        const QUrlQuery query = lastQuery();
        EXPECT_EQ(query.queryItemValue("msgStyle"), "1") << c.name;
        EXPECT_EQ(query.queryItemValue("msgID"), "1024") << c.name;
        EXPECT_EQ(query.queryItemValue("Message", QUrl::FullyDecoded), "Are you sure?") << c.name;
        EXPECT_TRUE(query.hasQueryItem("msgParametar")) << c.name;
    }
}

TEST_F(MessageBoxTest, LinkDoesNotNavigateAndOutsideClickDoesNothing)
{
    // Starts false, so the test also fails if the reaction never runs.
    bool stillShown = false;
    EXPECT_FALSE(confirm("1025", [&](const QString&) {
        clickIn(box->browser(), "link");
        clickIn(box->browser(), "outside");
        // Leaves time for a navigation or a closing set off by the two clicks to happen before the
        // state is read.
        runFor(400);
        stillShown = box->isShown();
        clickIn(box->browser(), "cmdCancel");
    }));
    EXPECT_TRUE(stillShown);
    EXPECT_TRUE(server->requestsFor("/pages/result.html").isEmpty());
}

TEST_F(MessageBoxTest, BodyReportOnLoadDoesNothing)
{
    // The body carries the id of the OK button, so a report about the body during loading would
    // pass for an approval if the id alone counted.
    server->setBody(pagePath, "<html id=\"ovInstance\"><body id=\"cmdOK\"><p id=\"text\">Loaded</p></body></html>");
    bool stillShown = false;
    EXPECT_FALSE(confirm("1025", [&](const QString&) {
        runFor(400);
        stillShown = box->isShown();
        box->window()->close();
    }));
    EXPECT_TRUE(stillShown);
}

TEST_F(MessageBoxTest, OverlappingConfirmationsKeepTheirAnswers)
{
    bool newerAnswer = false;
    bool newerAsked = false;
    // The order is: box 1 opens, its reaction asks 2, 2 is approved, box 1 is shown again and is
    // cancelled. The outer reaction also runs for page 2 but matches neither branch there.
    const bool olderAnswer = confirm("1", [&](const QString& msgID) {
        if (msgID == "1" && !newerAsked) {
            // A callback inside the first box's loop asks again.
            newerAsked = true;
            // This reaction sees each page load too, so it answers only id 2 and leaves the older
            // question alone.
            QMetaObject::Connection newer = onEveryPage(box->browser(), [](const QString& id) {
                if (id == "2")
                    clickIn(box->browser(), "cmdOK");
            });
            box->ShowForm("ShowMessage", "Are you sure?", "2", "", 2);
            QObject::disconnect(newer);
            // Read at once, since the older question's answer goes into the same field later.
            newerAnswer = box->OVActionApproved;
        } else if (msgID == "1") {
            clickIn(box->browser(), "cmdCancel");
        }
    });
    EXPECT_TRUE(newerAnswer);
    EXPECT_FALSE(olderAnswer);
    int olderShowings = 0;
    for (const auto& request : server->requestsFor(pagePath))
        olderShowings += QUrlQuery(request.query).queryItemValue("msgID") == "1";
    // One request from the first showing and one from the return to it after the newer answer.
    EXPECT_EQ(olderShowings, 2);
}

TEST_F(MessageBoxTest, OlderConfirmationClosedWithTheBoxIsDeclined)
{
    // Starts true, so only a real decline of the newer question makes it false.
    bool newerAnswer = true;
    bool newerAsked = false;
    const bool olderAnswer = confirm("1", [&](const QString& msgID) {
        // A second showing of question 1 would get no answer here: closing the box has to decline
        // both questions.
        if (msgID != "1" || newerAsked)
            return;
        newerAsked = true;
        QMetaObject::Connection newer = onEveryPage(box->browser(), [](const QString&) { box->window()->close(); });
        box->ShowForm("ShowMessage", "Are you sure?", "2", "", 2);
        QObject::disconnect(newer);
        newerAnswer = box->OVActionApproved;
    });
    EXPECT_FALSE(newerAnswer);
    EXPECT_FALSE(olderAnswer);
}

} // namespace
