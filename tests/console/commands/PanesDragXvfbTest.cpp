// Open bills and tickets dragged out of their panes onto the workstation list
// under a real X server, the pointer driven by xdotool, against the running
// server and its clients; screenshots kept as artifacts.
#include "tests/console/commands/CommandsOverTheWire.h"
#include "tests/console/commands/ListOperator.h"
#include "tests/support/QtPrinting.h"

#include "console/printing/ConsolePrinters.h"
#include "console/app/ConsoleTestHooks.h"

#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QWebEnginePage>

using namespace ov;
using namespace ov::console;
using namespace ov::test;
using namespace Qt::StringLiterals;

namespace {

const QString tickets = u"/ovm/OVPrepaidCard.asp"_s;
const QString logonMember = u"/ovm/OVLogonCustomer.asp"_s;

// Takes the whole primary screen rather than one widget, so pop-ups and the drag image are in the
// picture. False when the grab is empty or the file can't be written.
bool keepScreen(const QString& name)
{
    QDir().mkpath(QStringLiteral(OV_TEST_ARTIFACTS));
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    return !shot.isNull() && shot.save(QStringLiteral(OV_TEST_ARTIFACTS "/") + name);
}

QString number(int value)
{
    return QString::number(value);
}

// Each test calls ready() first, finds its points on the screen, lets xdotool move the real
// pointer, and judges the outcome by the requests the page server recorded, the files printed or
// the menus shown.
class PanesDragUnderX : public CommandsOverTheWire {
protected:
    void SetUp() override
    {
        CommandsOverTheWire::SetUp();
        qputenv(ConsoleTestHooks::EnvironmentName, "1");
        qputenv(ConsolePrinters::PrintersVariable, "Tickets");
        ConsolePrinters::forget();
        pages->setBody(u"/OVM/OpenBills.asp"_s, consoleFixturePage(u"OpenBillsCommands.asp"_s));
        pages->setBody(tickets, consoleFixturePage(u"OVPrepaidCardLogon.asp"_s));
    }

    void TearDown() override
    {
        CommandsOverTheWire::TearDown();
        // The page server is still in use after the base has torn down, so the pages replaced in
        // SetUp are put back for later tests.
        pages->setBody(u"/OVM/OpenBills.asp"_s, consoleFixturePage(u"OpenBills.asp"_s));
        pages->setBody(tickets, consoleFixturePage(u"OVPrepaidCard.asp"_s));
        ConsolePrinters::forget();
        qunsetenv(ConsoleTestHooks::EnvironmentName);
        qunsetenv(ConsolePrinters::PrintersVariable);
    }

    // The server with PC1 and PC2 connected, both panes' pages in and the list in view.
    frmMain& ready()
    {
        // EXPECT rather than ASSERT, because this method returns a reference and ASSERT works only
        // in void functions; a failed step is reported and the rest still runs.
        EXPECT_TRUE(startServerAndConsole());
        frmMain& main = shownMain();
        main.resize(1000, 720);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&main));
        EXPECT_TRUE(s.connect(pc1, u"PC1"_s));
        EXPECT_TRUE(s.connect(pc2, u"PC2"_s));
        mainWithRows({u"PC1"_s, u"PC2"_s});
        EXPECT_TRUE(waitFor([&] { return main.wbOpenBills()->hasDocument() && main.wbNewCard()->hasDocument(); }));
        runFor(300);
        // Loading the panes makes requests too. Clearing them last means that whatever a test
        // finds was caused by its own actions.
        pages->clearRequests();
        return main;
    }

    // The middle of a page element on the screen.
    static QPoint elementOnScreen(PageView* view, const QString& id)
    {
        // Aims at the middle, but at most 40 pixels in from the left edge: 40 for an element 200
        // wide, 25 for one 50 wide. Page coordinates are used as widget coordinates, which holds
        // while the page isn't zoomed.
        const QVariantList box = evaluate(view, u"(function (r) { return [r.left + Math.min(r.width / 2, 40), r.top + r.height / 2]; })"
                                                "(document.getElementById('%1').getBoundingClientRect())"_s.arg(id))
                                     .toList();
        if (box.size() != 2)
            return {};
        return view->mapToGlobal(QPoint(box[0].toInt(), box[1].toInt()));
    }

    // Needs the list in view with the row in it, which ready() waits for.
    static QPoint rowOnScreen(frmMain& main, const QString& name)
    {
        QAbstractItemView* view = itemViewOf(main.lvWsStatus());
        return view->viewport()->mapToGlobal(rowRect(main.lvWsStatus(), name).center());
    }

    // Presses on `from`, moves in small steps with pauses to `to`, holds
    // there, and releases; the pointer runs on its own while the drag's loop runs.
    static QStringList dragSteps(QPoint from, QPoint to, double holdSeconds)
    {
        // xdotool takes all steps as one chain of arguments, so a whole drag is a single process.
        // The pauses let the application see separate press and move events.
        QStringList steps{u"mousemove"_s, number(from.x()), number(from.y()), u"sleep"_s, u"0.3"_s,
                          u"mousedown"_s, u"1"_s, u"sleep"_s, u"0.3"_s};
        // Four short moves, ending 12 right and 8 down, let the press be recognised as a drag
        // while the pointer is still near its start.
        for (int i = 1; i <= 4; ++i)
            steps << u"mousemove"_s << number(from.x() + 3 * i) << number(from.y() + 2 * i) << u"sleep"_s << u"0.08"_s;
        const int count = 25;
        for (int i = 1; i <= count; ++i) {
            // Multiplying before dividing spreads the way evenly: for a distance of 250 by 100,
            // step 1 is 10 by 4 from the start and step 25 is exactly the target.
            const QPoint at = from + (to - from) * i / count;
            steps << u"mousemove"_s << number(at.x()) << number(at.y()) << u"sleep"_s << u"0.05"_s;
        }
        // One more pixel of movement gives the target a fresh move event before the hold. The
        // moves take about two seconds besides the hold, well within the 30 seconds drag() waits.
        steps << u"mousemove"_s << number(to.x() + 1) << number(to.y()) << u"sleep"_s << QString::number(holdSeconds)
              << u"mouseup"_s << u"1"_s;
        return steps;
    }

    // Runs the pointer's steps; `whileRunning` is asked again and again meanwhile.
    static bool drag(const QStringList& steps, const std::function<void()>& whileRunning = {})
    {
        // Started without blocking, since this thread must go on handling events for the drag to
        // proceed. False when xdotool doesn't start within five seconds or ends with an error.
        QProcess pointer;
        pointer.start(u"xdotool"_s, steps);
        if (!pointer.waitForStarted(5000))
            return false;
        waitFor([&] {
            if (whileRunning)
                whileRunning();
            return pointer.state() == QProcess::NotRunning;
        }, 30000);
        // xdotool ends once it has sent the release; the drop itself still has to be handled here.
        runFor(300);
        return pointer.exitStatus() == QProcess::NormalExit && pointer.exitCode() == 0;
    }

    // One page serves several actions, told apart by the start of the query, so the action must be
    // its first parameter.
    QList<RecordedRequest> ticketRequests(const QString& action) const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest& request : pages->requestsFor(tickets)) {
            if (request.query.startsWith(u"action="_s + action))
                found << request;
        }
        return found;
    }

    // Names of the files printed so far, sorted; empty while the folder doesn't exist.
    QStringList printed() const
    {
        return QDir(folder.file(u"printed"_s)).entryList(QDir::Files, QDir::Name);
    }

    // Held by the fixture so that the clients stay connected for the whole test; they're destroyed
    // after TearDown has stopped the server.
    std::unique_ptr<FakeWorkstation> pc1, pc2;
};

TEST_F(PanesDragUnderX, ATicketDroppedOnAnIdleRowLogsOnWithTheTypedCreditPrintsAndShowsANewTicket)
{
    frmMain& main = ready();
    evaluate(main.wbNewCard(), u"document.getElementById('txtCredit').value = '6.5'; true"_s);
    ASSERT_TRUE(drag(dragSteps(elementOnScreen(main.wbNewCard(), u"ticket"_s), rowOnScreen(main, u"PC2"_s), 0.4)));
    ASSERT_TRUE(waitFor([&] { return !ticketRequests(u"LogonCard"_s).isEmpty(); }, 10000));
    const QString query = ticketRequests(u"LogonCard"_s).first().query;
    // The ampersands on both sides pin the whole value: 16.5 or 6.50 would not match.
    EXPECT_TRUE(query.contains(u"&Credit=6.5&"_s)) << query;
    EXPECT_TRUE(query.endsWith(u"&wsName=PC2"_s)) << query;
    // The logon is followed by two separate results, a request for a new ticket and one printed
    // file, so both are awaited together.
    EXPECT_TRUE(waitFor([&] { return !ticketRequests(u"GenerateNew"_s).isEmpty() && printed().size() == 1; }, 10000))
        << printed().join(u' ');
    EXPECT_TRUE(waitFor([&] { return main.wbNewCard()->hasDocument(); }));
    EXPECT_EQ(printed(), QStringList{u"1-Tickets.pdf"_s});
}

TEST_F(PanesDragUnderX, ADragOverABillingRowIsRefusedAndItsReleaseSendsNothing)
{
    frmMain& main = ready();
    ASSERT_TRUE(s.logOn(*pc1));
    // The row must already be billing when the drag begins, or the drop would be accepted as on an
    // idle one.
    ASSERT_TRUE(waitFor([&] { return stateOf(u"PC1"_s) == 1; }));
    bool shot = false;
    // The hold of 1.5 seconds leaves time for the highlight to appear and the screen to be taken
    // before the release. The flag stops further pictures once one is saved.
    ASSERT_TRUE(drag(dragSteps(elementOnScreen(main.wbNewCard(), u"ticket"_s), rowOnScreen(main, u"PC1"_s), 1.5), [&] {
        if (!shot && main.lvWsStatus()->dropHighlight() == u"PC1"_s) {
            runFor(300);
            shot = keepScreen(u"panes-drag-refused-over-billing-row.png"_s);
        }
    }));
    // Proves that the drag did reach PC1; without it, a drag that went astray would also send
    // nothing and pass.
    EXPECT_TRUE(shot);
    // That nothing is sent can only be shown by waiting long enough for a late request to arrive.
    runFor(1000);
    EXPECT_TRUE(ticketRequests(u"LogonCard"_s).isEmpty());
    EXPECT_TRUE(pages->requestsFor(logonMember).isEmpty());
}

TEST_F(PanesDragUnderX, AnOpenBillDroppedOnAnIdleRowOpensTheMemberLogonForThatBill)
{
    frmMain& main = ready();
    ASSERT_TRUE(drag(dragSteps(elementOnScreen(main.wbOpenBills(), u"bill17"_s), rowOnScreen(main, u"PC2"_s), 0.4)));
    ASSERT_TRUE(waitFor([&] { return !pages->requestsFor(logonMember).isEmpty(); }, 10000));
    // The bill's data holds reserved characters, which must arrive escaped: ann&co as ann%26co and
    // p=1&2 as p%3D1%262. Unescaped, they would split the query into wrong parameters.
    EXPECT_EQ(pages->requestsFor(logonMember).first().query,
              u"CustomerID=ann%26co&CustomerPassword=p%3D1%262&Credit=3.25&Payment=4&BillID=17&wsName=PC2"_s);
    EXPECT_TRUE(ticketRequests(u"LogonCard"_s).isEmpty());
}

// The bill's drag ended elsewhere: the ticket dropped afterwards is the one logged on.
TEST_F(PanesDragUnderX, ABillReleasedOutsideTheListLeavesATicketDropAfterItToLogTheTicketOn)
{
    frmMain& main = ready();
    const QPoint tree = main.tvTreeView()->mapToGlobal(main.tvTreeView()->rect().center());
    // The tree takes the first release, so the list never gets a drop for bill 17. A bill still
    // remembered from this drag would turn the next drop into a member logon.
    ASSERT_TRUE(drag(dragSteps(elementOnScreen(main.wbOpenBills(), u"bill17"_s), tree, 0.3)));
    runFor(500);
    ASSERT_TRUE(drag(dragSteps(elementOnScreen(main.wbNewCard(), u"ticket"_s), rowOnScreen(main, u"PC2"_s), 0.4)));
    ASSERT_TRUE(waitFor([&] { return !ticketRequests(u"LogonCard"_s).isEmpty(); }, 10000));
    EXPECT_TRUE(ticketRequests(u"LogonCard"_s).first().query.endsWith(u"&wsName=PC2"_s));
    runFor(500);
    EXPECT_TRUE(pages->requestsFor(logonMember).isEmpty());
}

// A double-click on an open bill's Print is one command: one receipt; a
// click apart from it is another, and prints again.
TEST_F(PanesDragUnderX, ADoubleClickOnABillsPrintPrintsOneReceipt)
{
    frmMain& main = ready();
    const QPoint print = elementOnScreen(main.wbOpenBills(), u"PrintOpenBill"_s);
    // Receipts are counted from here, so files already in the folder don't matter.
    const qsizetype before = printed().size();
    // This call blocks until xdotool ends, so both clicks, 60 ms apart, are waiting before the
    // application handles the first.
    QProcess::execute(u"xdotool"_s, {u"mousemove"_s, number(print.x()), number(print.y()), u"sleep"_s, u"0.2"_s,
                                     u"click"_s, u"--repeat"_s, u"2"_s, u"--delay"_s, u"60"_s, u"1"_s});
    EXPECT_TRUE(waitFor([&] { return printed().size() - before >= 1; }, 10000));
    // The first receipt ends the wait above; this pause gives a wrong second one time to appear
    // before the exact count.
    runFor(800);
    EXPECT_EQ(printed().size() - before, 1);
    EXPECT_TRUE(keepScreen(u"panes-print-double-click.png"_s));
    // The pointer still rests on Print, and the second's pause keeps this click from joining the
    // double-click before it.
    QProcess::execute(u"xdotool"_s, {u"sleep"_s, u"1"_s, u"click"_s, u"1"_s});
    EXPECT_TRUE(waitFor([&] { return printed().size() - before >= 2; }, 10000));
    runFor(500);
    EXPECT_EQ(printed().size() - before, 2);
}

TEST_F(PanesDragUnderX, TheBillsPopUpShowsOverABill)
{
    frmMain& main = ready();
    const QPoint bill = elementOnScreen(main.wbOpenBills(), u"bill17"_s);
    // Button 3 is the right button. The pop-up opens only once events are handled again, hence the
    // wait that follows.
    QProcess::execute(u"xdotool"_s, {u"mousemove"_s, number(bill.x()), number(bill.y()), u"sleep"_s, u"0.2"_s,
                                     u"click"_s, u"3"_s});
    QMenu* bills = main.menu(u"mnuOpenBills"_s);
    ASSERT_TRUE(waitFor([&] { return bills->isVisible(); }, 5000));
    runFor(300);
    EXPECT_TRUE(keepScreen(u"panes-bills-popup.png"_s));
    // PC1 and PC2 are idle: both are offered.
    QStringList listed;
    // The submenu can hold hidden entries, so only visible ones count; each carries its
    // workstation's name as data.
    for (QAction* entry : main.menu(u"mnuOpenBillsContinue"_s)->actions()) {
        if (entry->isVisible())
            listed << entry->data().toString();
    }
    EXPECT_TRUE(listed.contains(u"PC1"_s) && listed.contains(u"PC2"_s)) << listed.join(u' ');
    // An open pop-up holds the pointer and keyboard, so it is closed before the windows are torn
    // down.
    bills->close();
}

} // namespace
