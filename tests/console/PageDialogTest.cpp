#include "DialogTestSupport.h"
#include "OpeningOrders.h"

#include "console/dialogs/PageRefusalNotice.h"

#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace ov::console;
using namespace ov::test;

namespace {

// A page dialog that opens any fixture page and knows the common outcomes.
class OutcomeDialog : public PageDialog {
public:
    OutcomeDialog(const PageDialogStyle& style, frmMessageBox* box) : PageDialog(style)
    {
        setMessageBox(box);
        knowCommand("cmdSuccess", [this] {
            ++successes;
            closeDialog();
        });
        knowCommand("cmdCancel", [this] { closeDialog(); });
        knowCommand("cmdError", [this] { showPageError(); });
    }

    void ShowForm(const QString& pID, const QString& path = {}, Modality modality = Modality::Modeless)
    {
        if (pID == "Open")
            openPage(PageAddress(site(), path), {}, modality);
        else if (pID == "cmdClose" || pID == "cmdCancel")
            closeDialog();
    }

    QString lastCommand() { return reader().SelectedCommand(); }

    int successes = 0;
};

PageDialogStyle loginStyle()
{
    PageDialogStyle style;
    style.widthTwips = 4500;
    style.heightTwips = 2300;
    style.captionNumber = 1019;
    style.caption = "Login";
    style.writesWaitTextOnOpen = true;
    return style;
}

class PageDialogTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        useWebApplication();
        server = new FixturePageServer;
        box = new frmMessageBox;
        box->setSite(site());
        dialog = new OutcomeDialog(loginStyle(), box);
        dialog->setSite(site());
    }

    static PageSite site() { return {server->host(), server->port()}; }

    void SetUp() override
    {
        server->clearRequests();
        dialog->successes = 0;
    }

    void TearDown() override
    {
        for (const auto& connection : connections)
            QObject::disconnect(connection);
        if (dialog->isLoaded())
            dialog->window()->close();
    }

    // Opens a page modelessly and waits until it is the dialog's document.
    void openAndWait(const QString& path)
    {
        dialog->ShowForm("Open", path);
        ASSERT_TRUE(waitFor([&] { return dialog->browser()->hasDocument() && dialog->browser()->url().path() == path; }));
    }

    QString bodyText()
    {
        return evaluate(dialog->browser(), QStringLiteral("document.body.innerText")).toString();
    }

    static inline FixturePageServer* server = nullptr;
    static inline frmMessageBox* box = nullptr;
    static inline OutcomeDialog* dialog = nullptr;
    QList<QMetaObject::Connection> connections;
};

TEST_F(PageDialogTest, StatesOfTheFrame)
{
    struct Step {
        const char* name;
        std::function<void()> act;
        bool shown, loaded;
        int successes;
    };
    const Step steps[] = {
        {"open", [&] { openAndWait("/pages/marker.html"); }, true, true, 0},
        {"hide", [] { dialog->ShowForm("cmdClose"); }, false, true, 0},
        {"open again", [&] { openAndWait("/pages/marker.html"); }, true, true, 0},
        {"success link closes it and the page it leads to reports again",
         [&] {
             clickIn(dialog->browser(), "cmdSuccess");
             ASSERT_TRUE(waitFor([] { return dialog->successes == 2; }));
         },
         false, true, 2},
        {"a command the dialog does not know, then the close box", [&] {
             openAndWait("/pages/marker.html");
             clickIn(dialog->browser(), "cmdClose");
             runFor(300);
             dialog->window()->close();
         },
         false, false, 2},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(dialog->isShown(), step.shown) << step.name;
        EXPECT_EQ(dialog->isLoaded(), step.loaded) << step.name;
        EXPECT_EQ(dialog->successes, step.successes) << step.name;
    }
    // The close box runs no command, and the reader keeps its last reading.
    EXPECT_EQ(dialog->lastCommand(), "cmdClose");
}

TEST_F(PageDialogTest, LoadSizesAndCaptionsTheWindow)
{
    openAndWait("/pages/marker.html");
    EXPECT_EQ(dialog->window()->windowTitle(), "Login");
    const qreal dpi = dialog->window()->screen()->logicalDotsPerInch();
    EXPECT_EQ(dialog->window()->size(), QSize(qRound(4420 * dpi / 1440), qRound(1920 * dpi / 1440)));
    EXPECT_EQ(dialog->browser()->geometry(), QRect(QPoint(0, 0), dialog->window()->size()));
    // A dialog window, centred (here, without an owner, on the screen).
    EXPECT_EQ(dialog->window()->windowType(), Qt::Dialog);
    EXPECT_FALSE(dialog->window()->windowFlags() & Qt::WindowMinMaxButtonsHint);
    const QPoint offset = dialog->window()->frameGeometry().center() - dialog->window()->screen()->availableGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 2);
}

TEST_F(PageDialogTest, ReopenAfterUnloadShowsTheWaitText)
{
    openAndWait("/pages/marker.html");
    dialog->window()->close();
    server->hold("/pages/result.html");
    dialog->ShowForm("Open", "/pages/result.html");
    ASSERT_TRUE(waitFor([] { return !server->requestsFor("/pages/result.html").isEmpty(); }));
    EXPECT_TRUE(bodyText().contains("Getting data from the server. Please wait!"));
    EXPECT_TRUE(dialog->isShown());
    server->release("/pages/result.html");
    // The result page acts as soon as it has loaded: it closes the dialog.
    ASSERT_TRUE(waitFor([] { return dialog->successes == 1; }));
    EXPECT_FALSE(dialog->isShown());
}

TEST_F(PageDialogTest, UnloadedDialogsPageRunsNoLonger)
{
    // The page's timer starts once the page is the dialog's document (a busy
    // machine may take longer than the timer to report it complete), and runs
    // out well after the unload.
    server->setBody("/pages/timed.html", "<html><body><p>Soon done</p><script>"
                                         "function later() {"
                                         "  setTimeout(function () { location.href = '/pages/result.html'; }, 1000);"
                                         "}</script></body></html>");
    openAndWait("/pages/timed.html");
    ASSERT_TRUE(evaluate(dialog->browser(), QStringLiteral("later(); true")).toBool());
    dialog->window()->close();
    ASSERT_TRUE(waitFor([] { return dialog->browser()->url() == QUrl("about:blank") && !dialog->browser()->page()->isLoading(); }));
    runFor(1500);
    EXPECT_TRUE(server->requestsFor("/pages/result.html").isEmpty());
    EXPECT_EQ(dialog->successes, 0);
    server->clearBody("/pages/timed.html");
}

TEST_F(PageDialogTest, ModalShowingReturnsWhenHidden)
{
    connections.append(QObject::connect(dialog->browser(), &PageView::loaded, [](const PageSnapshot& page) {
        if (!page.chain.isEmpty())
            clickIn(dialog->browser(), "cmdCancel");
    }));
    Watchdog watchdog(dialog);
    dialog->ShowForm("Open", "/pages/marker.html", Modality::Modal);
    EXPECT_FALSE(dialog->isShown());
    EXPECT_TRUE(dialog->isLoaded());
    EXPECT_EQ(dialog->successes, 0);
}

TEST_F(PageDialogTest, ClickNeedsBothAMarkerAndACommand)
{
    openAndWait("/pages/marker.html");
    clickIn(dialog->browser(), "outside");
    dialog->browser()->page()->runJavaScript("document.getElementById('ovInstance').click();"
                                             "document.querySelector('.loose').click();");
    runFor(300);
    EXPECT_TRUE(dialog->isShown());
    EXPECT_EQ(dialog->successes, 0);
}

TEST_F(PageDialogTest, PageErrorGoesToTheMessageBoxAndTheDialogStays)
{
    server->setBody("/pages/error.html",
                    "<html id=\"ovInstance\" eMsg=\"Not enough credit &amp; no payment?\" eID=\"1016\">"
                    "<body id=\"cmdError\"><p>Error</p></body></html>");
    connections.append(onEveryPage(box->browser(), [](const QString&) { clickIn(box->browser(), "cmdOK"); }));
    Watchdog watchdog(box);
    dialog->ShowForm("Open", "/pages/error.html");
    ASSERT_TRUE(waitFor([] { return !server->requestsFor("/OVM/OVMessageBox.asp").isEmpty() && !box->isShown(); }));
    const QUrlQuery query(server->requestsFor("/OVM/OVMessageBox.asp").value(0).query);
    EXPECT_EQ(query.queryItemValue("Message", QUrl::FullyDecoded), "Not enough credit & no payment?");
    EXPECT_EQ(query.queryItemValue("msgID"), "1016");
    EXPECT_EQ(query.queryItemValue("msgStyle"), "1");
    EXPECT_TRUE(dialog->isShown());
    server->clearBody("/pages/error.html");
}

// A page the server does not have, or refuses for the operator's name and
// password: not the browser's own error page but which page and why, over the
// browser. Its Close unloads the window as the close box does, without a page
// command; a page opened next shows without it.
TEST_F(PageDialogTest, ARefusedPageIsNamedAndItsCloseUnloadsAsTheCloseBox)
{
    server->challenge("/ovm/refused.asp");
    struct Case {
        const char* path;
        const char* words;
        bool closeIt;
    };
    const Case cases[] = {
        {"/ovm/ovMissing.asp",
         "The server has no page /ovm/ovMissing.asp. It looks for it as html/ovm/ovMissing.asp in its program folder.",
         true},
        {"/ovm/refused.asp",
         "The server refused the page /ovm/refused.asp: it did not accept the operator's name and password.", false},
    };
    for (const Case& c : cases) {
        dialog->ShowForm("Open", c.path);
        ASSERT_TRUE(waitFor([] { return dialog->refusalNotice()->isVisible(); })) << c.path;
        EXPECT_EQ(dialog->refusalNotice()->text(), c.words);
        EXPECT_EQ(dialog->refusalNotice()->geometry(), dialog->browser()->geometry());
        if (c.closeIt) {
            dialog->refusalNotice()->findChild<QPushButton*>("pageRefusalClose")->click();
            EXPECT_FALSE(dialog->isShown()) << c.path;
            EXPECT_FALSE(dialog->isLoaded()) << c.path;
            EXPECT_FALSE(dialog->refusalNotice()->isVisible()) << c.path;
        } else {
            openAndWait("/pages/marker.html");
            EXPECT_FALSE(dialog->refusalNotice()->isVisible()) << c.path;
        }
    }
    EXPECT_EQ(dialog->successes, 0);
}

// The notice over a refused page is worked from the keyboard: Tab and
// Backtab reach its Close button from the page beneath and stay on it, and
// Enter closes the dialog as its close box does.
TEST_F(PageDialogTest, ARefusalsCloseIsReachedByTabAndEnterCloses)
{
    openAndWait("/pages/marker.html");
    QWidget* window = dialog->window();
    window->activateWindow();
    PageView* view = dialog->browser();
    QWidget* surface = view->focusProxy() ? view->focusProxy() : view;
    surface->setFocus();
    ASSERT_EQ(window->focusWidget(), surface);
    dialog->ShowForm("Open", "/ovm/ovMissing.asp");
    ASSERT_TRUE(waitFor([] { return dialog->refusalNotice()->isVisible(); }));
    auto* close = dialog->refusalNotice()->findChild<QPushButton*>("pageRefusalClose");
    ASSERT_TRUE(close);
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab}) {
        QTest::keyClick(window->focusWidget(), key);
        EXPECT_EQ(window->focusWidget(), close) << key;
    }
    QTest::keyClick(window->focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(dialog->isShown());
    EXPECT_FALSE(dialog->isLoaded());
}

// The operator opens one page of the dialog and, without closing it, another
// one soon after, on a busy machine: whatever the first page brings (the
// server's refusal, a late answer, its end) and whenever, the dialog ends on
// the second page, asked for once, with no refusal notice over it.
TEST_F(PageDialogTest, TheLastOpeningsPageShowsWhateverTheOneBeforeBrings)
{
    const OpeningPages pages{*server, "/pages/history.asp", "/pages/account.asp"};
    holdEveryOrder(
        dialog->browser(), pages, [&] { dialog->ShowForm("Open", pages.firstPath); },
        [&] { dialog->ShowForm("Open", pages.lastPath); }, [] { return dialog->refusalNotice()->isVisible(); });
    EXPECT_EQ(dialog->successes, 0);
    server->clearBody(pages.firstPath);
    server->clearBody(pages.lastPath);
}

// The dialog's page is reloaded (as a payment's success reloads the account
// window) at every moment of an opening of the operator's still on its way:
// the dialog ends on the page the operator asked for as the server made it
// after the reload was asked, never on the one the opening left, and no page
// is asked for more than once over.
TEST_F(PageDialogTest, AReloadWhileAnOpeningIsOnItsWayBringsOnlyThatOpeningsPage)
{
    const OpeningPages pages{*server, "/pages/history.asp", "/pages/account.asp"};
    holdEveryReloadMoment(
        dialog->browser(), pages, [&] { dialog->ShowForm("Open", pages.firstPath); },
        [&] { dialog->ShowForm("Open", pages.lastPath); }, [&] { dialog->browser()->reload(); });
    EXPECT_EQ(dialog->successes, 0);
    server->clearBody(pages.firstPath);
    server->clearBody(pages.lastPath);
}

} // namespace
