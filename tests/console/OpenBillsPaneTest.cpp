// The open-bills pane: the commands on a bill, the Bills pop-up and its
// "Continue on..." list, and what a load and a refresh do.
#include "PanesFixture.h"

#include "tests/support/QtPrinting.h"

#include <QMenu>
#include <QTest>
#include <QTimer>

using namespace ov;
using namespace ov::console;
using namespace ov::test;
using namespace Qt::StringLiterals;

namespace {

const QString openBills = QStringLiteral("/OVM/OpenBills.asp");
const QString recentBills = QStringLiteral("/OVM/OvRecentBills.asp");
const QString messageBox = QStringLiteral("/OVM/OVMessageBox.asp");
const QString logonMember = QStringLiteral("/ovm/OVLogonCustomer.asp");
const QString payment = QStringLiteral("/ovm/ovAddPayment.asp");

class OpenBillsPaneTest : public PanesFixture {
protected:
    QStringList continueList(frmMain& main) const
    {
        QStringList names;
        for (QAction* entry : main.menu(QStringLiteral("mnuOpenBillsContinue"))->actions()) {
            if (entry->objectName() != QLatin1String("mnuOpenBillsIdleWorkstations0"))
                names << entry->data().toString();
        }
        return names;
    }
};

TEST_F(OpenBillsPaneTest, EachCommandOnABillOpensItsDialogOrPrintsOnce)
{
    const struct {
        const char* element;
        QString path; // empty: no page is asked for
        QString query;
        int prints;
    } cases[] = {
        {"PrintOpenBill", {}, {}, 1},
        {"BillPayment", payment, "CustomerID=ann%26co&Amount=12.5&BillId=17&CloseBillEnabled=-1&Group=", 0},
        {"CustomerInfo", "/OVM/OVCustomer.asp", "ID=ann%26co", 0},
        {"AddService", "/ovm/OVService.asp", "bID=17&wsName=PC%2001&customer=ann%26co", 0},
        {"EditBill", "/ovm/EditBill.asp", "billID=17", 0},
        // An id the pane has no command for, and the bill's text without any.
        {"CloseOpenBill", {}, {}, 0},
        {"bill17", {}, {}, 0},
    };
    frmMain& main = readyMain();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        const qsizetype printedBefore = printed().size();
        pages->clearRequests();
        click(main.wbOpenBills(), QString::fromLatin1(c.element));
        if (!c.path.isEmpty()) {
            EXPECT_EQ(requested(c.path), c.query);
        } else {
            runFor(300);
        }
        EXPECT_EQ(requestedPaths(), c.path.isEmpty() ? QStringList() : QStringList{c.path});
        EXPECT_EQ(printed().size() - printedBefore, c.prints);
        ConsoleWindows::unloadOthers();
    }
}

// The entries act on the bill right-clicked, even once the pane has reloaded
// its page; "Close Bill" has nothing behind it and stays disabled.
TEST_F(OpenBillsPaneTest, BillsMenuEntriesActOnTheBillRightClicked)
{
    const struct {
        const char* entry;
        QString path;
        QString query;
        int prints;
    } cases[] = {
        {"mnuOpenBillsPayment", payment, "CustomerID=ann%26co&Amount=12.5&BillId=17&CloseBillEnabled=-1&Group=", 0},
        {"mnuOpenBillsPrint", {}, {}, 1},
        {"mnuOpenBillsIdleWorkstations3", logonMember, bill17OnPC03, 0},
    };
    frmMain& main = readyMain();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        rightClick(main.wbOpenBills(), QStringLiteral("bill17"));
        ASSERT_TRUE(main.menu(QStringLiteral("mnuOpenBills"))->isVisible());
        EXPECT_FALSE(main.menuItem(QStringLiteral("mnuOpenBillsClose"))->isEnabled());
        EXPECT_FALSE(main.menuItem(QStringLiteral("mnuCardLogon"))->isVisible());
        closePopups();
        main.RefreshBills();
        ASSERT_TRUE(waitForRequest(openBills));
        ASSERT_TRUE(waitFor([&] { return main.wbOpenBills()->hasDocument(); }));
        const qsizetype printedBefore = printed().size();
        pages->clearRequests();
        main.menuItem(QString::fromLatin1(c.entry))->trigger();
        if (!c.path.isEmpty())
            EXPECT_EQ(requested(c.path), c.query);
        else
            runFor(300);
        EXPECT_EQ(printed().size() - printedBefore, c.prints);
        ConsoleWindows::unloadOthers();
    }
}

TEST_F(OpenBillsPaneTest, RightClickOutsideEveryBillShowsNoMenuAtAll)
{
    frmMain& main = readyMain();
    QSignalSpy requests(main.wbOpenBills(), &PageView::contextMenuAsked);
    rightClick(main.wbOpenBills(), QStringLiteral("outside"));
    runFor(200);
    EXPECT_FALSE(popupShown());
    EXPECT_FALSE(main.menu(QStringLiteral("mnuOpenBills"))->isVisible());
    // The same right click on a bill does show the Bills menu.
    rightClick(main.wbOpenBills(), QStringLiteral("bill18"));
    EXPECT_TRUE(main.menu(QStringLiteral("mnuOpenBills"))->isVisible());
    closePopups();
}

TEST_F(OpenBillsPaneTest, RightClickOnABillListsTheIdleWorkstationsAfresh)
{
    struct Step {
        const char* name;
        std::function<void()> change;
        QStringList listed;
    };
    const Step steps[] = {
        {"states 0 and 2 in the hub's order, the virtual one too", [] {}, {"PC09", "PC05", "PC03"}},
        {"one became idle, one started billing",
         [this] {
             hub->stations["PC02"]->state = Idle;
             hub->stations["PC09"]->state = Billing;
         },
         {"PC02", "PC05", "PC03"}},
        {"none idle", [this] {
             for (auto& [name, station] : hub->stations)
                 station->state = Billing;
         },
         {}},
    };
    frmMain& main = readyMain();
    QAction* placeholder = main.menuItem(QStringLiteral("mnuOpenBillsIdleWorkstations0"));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        rightClick(main.wbOpenBills(), QStringLiteral("bill17"));
        EXPECT_TRUE(main.menu(QStringLiteral("mnuOpenBills"))->isVisible());
        EXPECT_EQ(continueList(main), step.listed);
        EXPECT_EQ(main.menuItem(QStringLiteral("mnuOpenBillsContinue"))->isEnabled(), !step.listed.isEmpty());
        EXPECT_FALSE(placeholder->isVisible());
        EXPECT_FALSE(placeholder->isEnabled());
        closePopups();
    }
}

// The page's own command pops up the list, or says there is no idle workstation.
TEST_F(OpenBillsPaneTest, ContinueBillWithoutAnIdleWorkstationShowsTheMessageAndNoMenu)
{
    frmMain& main = readyMain();
    for (const bool idle : {true, false}) {
        SCOPED_TRACE(idle ? "an idle workstation" : "none idle");
        for (auto& [name, station] : hub->stations)
            station->state = idle && name == QLatin1String("PC03") ? Idle : Billing;
        pages->clearRequests();
        click(main.wbOpenBills(), QStringLiteral("ContinueBill"));
        if (idle) {
            EXPECT_TRUE(main.menu(QStringLiteral("mnuOpenBillsContinue"))->isVisible());
            EXPECT_EQ(continueList(main), QStringList{"PC03"});
            runFor(300);
            EXPECT_TRUE(pages->requestsFor(messageBox).isEmpty());
        } else {
            EXPECT_EQ(requested(messageBox),
                      QStringLiteral("msgID=1024&Message=There%20is%20no%20idle%20workstation%21&msgParametar=&msgStyle=1"));
            EXPECT_FALSE(main.menu(QStringLiteral("mnuOpenBillsContinue"))->isVisible());
        }
        closePopups();
    }
}

TEST_F(OpenBillsPaneTest, LoadingAPageWhoseBodyCarriesACommandRunsNothing)
{
    pages->setBody(openBills, consoleFixturePage(QStringLiteral("OpenBillsLoadCommand.asp")));
    frmMain& main = readyMain();
    QSignalSpy loads(main.wbOpenBills(), &PageView::loaded);
    main.LoadOpenBills();
    ASSERT_TRUE(waitFor([&] { return !loads.isEmpty() && main.wbOpenBills()->hasDocument(); }));
    runFor(400);
    EXPECT_EQ(requestedPaths(), QStringList{openBills});
    EXPECT_TRUE(printed().isEmpty());
    EXPECT_FALSE(popupShown());
}

TEST_F(OpenBillsPaneTest, RefreshReloadsThePaneOnlyWhileItShowsAndTheRecentBillsWhileTheyShow)
{
    const struct {
        bool paneShown;
        std::int32_t activeList;
        QStringList asked;
    } cases[] = {
        {true, 1, {openBills, recentBills}}, // in name order
        {false, 1, {recentBills}},
        {true, 2, {openBills}},
        {false, 4, {}},
    };
    frmMain& main = readyMain();
    // Two views load at once: their requests may come in either order.
    const auto asked = [&] {
        QStringList paths = requestedPaths();
        paths.removeDuplicates();
        paths.sort();
        return paths;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.paneShown) + " " + std::to_string(c.activeList));
        main.pcOpenBills()->setVisible(c.paneShown);
        main.setActiveList(c.activeList);
        pages->clearRequests();
        // A view asks for a page only once it opens one: what opened is known at once.
        QSignalSpy paneOpened(main.wbOpenBills(), &PageView::opening);
        QSignalSpy listOpened(main.ovBrowser(), &PageView::opening);
        QSignalSpy paneLoaded(main.wbOpenBills(), &PageView::loaded);
        QSignalSpy listLoaded(main.ovBrowser(), &PageView::loaded);
        main.RefreshBills();
        EXPECT_EQ(paneOpened.size(), c.asked.contains(openBills) ? 1 : 0);
        EXPECT_EQ(listOpened.size(), c.asked.contains(recentBills) ? 1 : 0);
        // The pages opened have come and completed, so nothing of this case comes after.
        EXPECT_TRUE(waitFor([&] {
            return asked() == c.asked && paneLoaded.size() >= paneOpened.size() && listLoaded.size() >= listOpened.size();
        })) << asked().join(' ').toStdString();
        EXPECT_EQ(asked(), c.asked);
    }
}

} // namespace

namespace {

// A pane's page holding, beside what it shows, Tab stops that show nothing:
// an empty link, a field placed off the page and a transparent button.
QByteArray paneWithEmptyTabStops(const char* shown)
{
    return QByteArray("<html><body style=\"font-family: DejaVu Sans, sans-serif; font-size: 11px\">") + shown +
           "<a href=\"#\" id=\"emptyLink\"></a>"
           "<input id=\"offPage\" style=\"position: absolute; left: -2000px; top: 0\">"
           "<button id=\"transparent\" style=\"opacity: 0\">x</button>"
           "</body></html>";
}

// The element the keyboard is on, as "pane:id"; the widget's name elsewhere.
QString focusedPlace(frmMain& main)
{
    QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return QStringLiteral("none");
    const std::pair<const char*, PageView*> panes[] = {{"bills", main.wbOpenBills()}, {"tickets", main.wbNewCard()}};
    for (const auto& [name, view] : panes) {
        if (focused != view && !view->isAncestorOf(focused) && view->focusProxy() != focused)
            continue;
        QString id;
        bool read = false;
        view->page()->runJavaScript(QStringLiteral("document.activeElement ? document.activeElement.id : ''"),
                                    [&](const QVariant& value) {
                                        id = value.toString();
                                        read = true;
                                    });
        EXPECT_TRUE(waitFor([&] { return read; }));
        return QString::fromLatin1(name) + u':' + id;
    }
    return focused->objectName();
}

// Tab into a pane, and on through it, meets what the pane shows and nothing
// else: a bill's Payment is as many Tabs away as there are buttons before it.
// A stop that shows nothing still takes the page's own focus().
TEST_F(OpenBillsPaneTest, TabGoesOnlyThroughWhatThePanesShow)
{
    pages->setBody(openBills, paneWithEmptyTabStops("<div id=\"ovInstance\" BillID=\"17\" CustomerId=\"ann\">"
                                                    "<button id=\"PrintOpenBill\">Print</button>"
                                                    "<button id=\"BillPayment\">Payment</button></div>"));
    pages->setBody(QStringLiteral("/ovm/OVPrepaidCard.asp"),
                   paneWithEmptyTabStops("<input id=\"txtCredit\" value=\"5\"><button id=\"cmdLogon\">Logon on...</button>"));
    frmMain& main = readyMain();
    main.activateWindow();
    const struct {
        const char* pane;
        PageView* view;
        QStringList shown;
    } panes[] = {
        {"bills", main.wbOpenBills(), {"bills:PrintOpenBill", "bills:BillPayment"}},
        {"tickets", main.wbNewCard(), {"tickets:txtCredit", "tickets:cmdLogon"}},
    };
    for (const auto& pane : panes) {
        SCOPED_TRACE(pane.pane);
        const QString inPane = QString::fromLatin1(pane.pane) + u':';
        pane.view->setFocus(Qt::TabFocusReason);
        QString place;
        EXPECT_TRUE(waitFor([&] {
            place = focusedPlace(main);
            return place.startsWith(inPane) && place != inPane;
        }));
        QStringList met;
        for (int step = 0; step < 10 && place.startsWith(inPane); ++step) {
            met << place;
            const QString before = place;
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClick(focused ? focused : &main, Qt::Key_Tab);
            waitFor([&] {
                place = focusedPlace(main);
                return place != before && place != inPane;
            });
        }
        EXPECT_EQ(met, pane.shown);
        bool focusable = false;
        pane.view->page()->runJavaScript(
            QStringLiteral("document.getElementById('emptyLink').focus(); document.activeElement.id === 'emptyLink'"),
            [&](const QVariant& value) { focusable = value.toBool(); });
        EXPECT_TRUE(waitFor([&] { return focusable; })) << "the page's own focus() still reaches it";
    }
}

// The places Tab meets from the Open Bills pane's first stop on, as long
// as it stays in the panes, and the first place outside them.
QStringList tabWalkFromOpenBills(frmMain& main)
{
    main.wbOpenBills()->setFocus(Qt::TabFocusReason);
    QString place;
    EXPECT_TRUE(waitFor([&] {
        place = focusedPlace(main);
        return place.startsWith(u"bills:"_s) && place != u"bills:"_s;
    }));
    QStringList met{place};
    for (int step = 0; step < 8 && (place.startsWith(u"bills:"_s) || place.startsWith(u"tickets:"_s)); ++step) {
        const QString before = place;
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused ? focused : &main, Qt::Key_Tab);
        waitFor([&] {
            place = focusedPlace(main);
            return place != before && place != u"bills:"_s && place != u"tickets:"_s;
        });
        met << place;
    }
    return met;
}

// Tab from the Open Bills pane's last stop goes into the Tickets pane and on
// to the navigation tree, whichever of the two pages loaded first (the
// browser's drawing surface of each joins the window's Tab order when it is
// made). Each order in a new main window, the other pane's page held until
// the first one has come.
TEST_F(OpenBillsPaneTest, TabGoesFromOpenBillsThroughTicketsToTheTree)
{
    const QString tickets = QStringLiteral("/ovm/OVPrepaidCard.asp");
    pages->setBody(openBills, QByteArray("<html><body><div id=\"ovInstance\" BillID=\"17\" CustomerId=\"ann\">"
                                         "<button id=\"PrintOpenBill\">Print</button>"
                                         "<button id=\"BillPayment\">Payment</button></div></body></html>"));
    pages->setBody(tickets, QByteArray("<html><body><input id=\"txtCredit\" value=\"5\">"
                                       "<button id=\"cmdLogon\">Logon on...</button></body></html>"));
    const QStringList walk{u"bills:PrintOpenBill"_s, u"bills:BillPayment"_s, u"tickets:txtCredit"_s,
                           u"tickets:cmdLogon"_s, u"tvTreeView"_s};
    const struct {
        const char* name;
        PageView* (frmMain::*first)() const;
        QString later;
    } orders[] = {
        {"open bills first", &frmMain::wbOpenBills, tickets},
        {"tickets first", &frmMain::wbNewCard, openBills},
    };
    for (const auto& order : orders) {
        SCOPED_TRACE(order.name);
        pages->hold(order.later);
        QTimer release;
        QObject::connect(&release, &QTimer::timeout, [&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* shown = qobject_cast<frmMain*>(window);
                if (shown && (shown->*order.first)()->hasDocument()) {
                    pages->release(order.later);
                    release.stop();
                }
            }
        });
        release.start(20);
        frmMain& main = readyMain();
        main.activateWindow();
        EXPECT_EQ(tabWalkFromOpenBills(main), walk);
        ConsoleWindows::destroyAll();
    }
}

} // namespace
