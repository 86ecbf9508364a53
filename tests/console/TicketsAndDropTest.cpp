// The tickets pane's logon and its result, and open bills and tickets dropped
// on the workstation list.
#include "PanesFixture.h"

#include "tests/support/QtPrinting.h"

#include <QMenu>
#include <QProcess>

using namespace ov;
using namespace ov::console;
using namespace ov::test;

namespace {

const QString tickets = QStringLiteral("/ovm/OVPrepaidCard.asp");
const QString openBills = QStringLiteral("/OVM/OpenBills.asp");
const QString messageBox = QStringLiteral("/OVM/OVMessageBox.asp");
const QString logonMember = QStringLiteral("/ovm/OVLogonCustomer.asp");
// The fixture's ticket as it stands, logged on at PC03.
const QString ticketOnPC03 = QStringLiteral("action=LogonCard&ID=T%261%3D2&group=Vis%3Dit%26ors&Password=a%26b%3Dc"
                                            "&Credit=5.5&ExpDays=30&Payment=2&ChangePassword=0&wsName=PC03");

class TicketsAndDropTest : public PanesFixture {
protected:
    QString pdfText(const QString& document) const
    {
        QProcess tool;
        tool.start(QStringLiteral("pdftotext"), {folder.file(QStringLiteral("printed/") + document), QStringLiteral("-")});
        tool.waitForFinished(10000);
        return QString::fromUtf8(tool.readAllStandardOutput());
    }

    QList<RecordedRequest> ticketRequests(const QString& action) const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest& request : pages->requestsFor(tickets)) {
            if (request.query.startsWith(QStringLiteral("action=") + action))
                found << request;
        }
        return found;
    }

    void typeInto(frmMain& main, const QString& script) { evaluate(main.wbNewCard(), script + QStringLiteral("; true")); }
};

// Values holding "&" and "=" arrive whole; credit, payment and the password
// flag are the ones in the page's inputs when the drag started.
TEST_F(TicketsAndDropTest, TicketDroppedOnAnIdleRowSendsTheTicketWithTheTypedValues)
{
    frmMain& main = readyMain();
    typeInto(main, "document.getElementById('txtCredit').value = '7.25';"
                   "document.getElementsByName('txtPayment')[0].value = '3.5';"
                   "document.getElementById('chkCanChangePassword').click()");
    const QString nonce = startDrag(main.wbNewCard(), QStringLiteral("ticket"));
    // Typed after the drag began: not sent.
    typeInto(main, "document.getElementById('txtCredit').value = '99'");
    ASSERT_TRUE(dragOver(main, QStringLiteral("PC03"), nonce).dropped);
    ASSERT_TRUE(waitFor([&] { return !ticketRequests("LogonCard").isEmpty(); }));
    const RecordedRequest sent = ticketRequests("LogonCard").first();
    EXPECT_EQ(sent.query, "action=LogonCard&ID=T%261%3D2&group=Vis%3Dit%26ors&Password=a%26b%3Dc"
                          "&Credit=7.25&ExpDays=30&Payment=3.5&ChangePassword=-1&wsName=PC03");
    EXPECT_FALSE(sent.hasHeader("Authorization"));
}

// The result page reports as soon as it has loaded: the pane shows a new
// ticket, the ticket prints while a shift is open and the open bills reload.
TEST_F(TicketsAndDropTest, SuccessfulLogonPrintsOneTicketAndShowsANewOne)
{
    for (const bool shift : {true, false}) {
        SCOPED_TRACE(shift ? "shift open" : "no shift");
        frmMain& main = readyMain();
        consoleContext().shiftActive = shift;
        const qsizetype printedBefore = printed().size();
        main.LogonCard(QStringLiteral("PC03"));
        ASSERT_TRUE(waitFor([&] { return !ticketRequests("GenerateNew").isEmpty(); }));
        ASSERT_TRUE(waitFor([&] { return main.wbNewCard()->hasDocument(); }));
        // The open bills reload beside the new ticket: their second page has come and completed.
        EXPECT_TRUE(waitFor([&] { return pages->requestsFor(openBills).size() >= 2 && main.wbOpenBills()->hasDocument(); }));
        runFor(300);
        EXPECT_EQ(ticketRequests("LogonCard").size(), 1);
        ASSERT_EQ(ticketRequests("GenerateNew").size(), 1);
        EXPECT_EQ(ticketRequests("GenerateNew").first().header("Authorization"), "Basic b3A6cHc=");
        // Once after the logon request, once after the printed ticket.
        EXPECT_EQ(pages->requestsFor(openBills).size(), 2);
        const QStringList documents = printed().mid(printedBefore);
        ASSERT_EQ(documents.size(), shift ? 1 : 0);
        if (shift) {
            EXPECT_TRUE(pdfText(documents.first()).contains(QStringLiteral("T&1=2"))) << pdfText(documents.first());
        }
        ConsoleWindows::destroyAll();
    }
}

// A ticket dropped on a workstation carries the credit and payment typed into
// it: while its answer has not come, it is among the money commands a
// console that loses its server names; once the pane has the result, it no
// longer is, and a ticket not yet sent is never named.
TEST_F(TicketsAndDropTest, ATicketSentAndNotAnsweredIsNamedAsMoneyOnItsWay)
{
    frmMain& main = readyMain();
    const auto named = [] {
        QStringList lines;
        for (const MoneyCommand& command : consoleContext().moneyInFlight.pending())
            lines << command.line();
        return lines;
    };
    EXPECT_TRUE(named().isEmpty());
    typeInto(main, "document.getElementById('txtCredit').value = '7.25';"
                   "document.getElementsByName('txtPayment')[0].value = '3.5'");
    const QString nonce = startDrag(main.wbNewCard(), QStringLiteral("ticket"));
    EXPECT_TRUE(named().isEmpty());
    pages->hold(tickets);
    ASSERT_TRUE(dragOver(main, QStringLiteral("PC03"), nonce).dropped);
    ASSERT_TRUE(waitFor([&] { return !ticketRequests("LogonCard").isEmpty(); }));
    EXPECT_TRUE(waitFor([&] { return !named().isEmpty(); }));
    EXPECT_EQ(named(), QStringList{QStringLiteral("Customer Tickets: customer T&1=2, credit 7.25, amount 3.5, workstation PC03")});
    pages->release(tickets);
    ASSERT_TRUE(waitFor([&] { return !ticketRequests("GenerateNew").isEmpty(); }));
    EXPECT_TRUE(waitFor([&] { return named().isEmpty(); }));
    ASSERT_TRUE(waitFor([&] { return main.wbNewCard()->hasDocument(); }));
    runFor(300);
    EXPECT_TRUE(named().isEmpty());
}

TEST_F(TicketsAndDropTest, FailedLogonShowsThePagesErrorAndKeepsTheResult)
{
    frmMain& main = readyMain();
    main.LogonCard(QStringLiteral("PC-ERR"));
    EXPECT_EQ(requested(messageBox), QStringLiteral("msgID=7101&Message=Workstation%20busy&msgParametar=&msgStyle=1"));
    runFor(300);
    EXPECT_TRUE(ticketRequests("GenerateNew").isEmpty());
    EXPECT_TRUE(printed().isEmpty());
}

// A frame of the result page navigating afterwards does not report the page's error again.
TEST_F(TicketsAndDropTest, AFrameNavigatingInTheResultPageDoesNotRunItsCommandAgain)
{
    frmMain& main = readyMain();
    pages->setBody(tickets, consoleFixturePage(QStringLiteral("OVPrepaidCardErrorFrame.asp")));
    main.LogonCard(QStringLiteral("PC03"));
    ASSERT_TRUE(waitForRequest(messageBox));
    evaluate(main.wbNewCard(), QStringLiteral("nextFrame(); true"));
    ASSERT_TRUE(waitForRequest(QStringLiteral("/pages/inner-next.html")));
    runFor(1500);
    EXPECT_EQ(pages->requestsFor(messageBox).size(), 1);
}

// "Logon on..." lists states 0 and 2 in the hub's order; without any the
// message shows and no menu; a right click in the pane shows nothing.
TEST_F(TicketsAndDropTest, LogonCommandOffersTheIdleWorkstationsOrTheMessage)
{
    frmMain& main = readyMain();
    QMenu* logonOn = main.menu(QStringLiteral("mnuCardLogon"));
    click(main.wbNewCard(), QStringLiteral("cmdLogon"));
    ASSERT_TRUE(logonOn->isVisible());
    QStringList listed;
    for (QAction* entry : logonOn->actions()) {
        if (entry->isVisible())
            listed << entry->text();
    }
    EXPECT_EQ(listed, (QStringList{"PC09", "PC05", "PC03"}));
    main.menuItem(QStringLiteral("mnuCardIdleWorkstations2"))->trigger();
    ASSERT_TRUE(waitFor([&] { return !ticketRequests("LogonCard").isEmpty(); }));
    EXPECT_TRUE(ticketRequests("LogonCard").first().query.endsWith("&wsName=PC05"));
    closePopups();

    ASSERT_TRUE(waitFor([&] { return main.wbNewCard()->hasDocument() && !ticketRequests("GenerateNew").isEmpty(); }));
    runFor(200);
    for (auto& [name, station] : hub->stations)
        station->state = Billing;
    pages->clearRequests();
    click(main.wbNewCard(), QStringLiteral("cmdLogon"));
    EXPECT_EQ(requested(messageBox),
              QStringLiteral("msgID=1024&Message=There%20is%20no%20idle%20workstation%21&msgParametar=&msgStyle=1"));
    EXPECT_FALSE(logonOn->isVisible());

    rightClick(main.wbNewCard(), QStringLiteral("ticket"));
    runFor(200);
    EXPECT_FALSE(popupShown());
}

// Refused over a billing or disconnected row, empty space and a workstation
// the hub does not know; allowed over any other state. The row under the
// pointer is highlighted until the drag leaves.
TEST_F(TicketsAndDropTest, DragOverTheListAllowsADropByTheWorkstationsState)
{
    frmMain& main = readyMain();
    hub->stations.erase(QStringLiteral("PC07")); // its row stays, the hub no longer knows it
    const QString nonce = startDrag(main.wbOpenBills(), QStringLiteral("bill17"));
    const struct {
        const char* row;
        bool allowed;
    } cases[] = {
        {"PC09", true}, {"PC05", true}, {"PC03", true}, {"PC02", false}, {"PC01", false}, {"PC07", false}, {"", false},
    };
    // Report, large icons free to place, and the list that Qt lays out itself.
    for (const int mode : {3, 0, 2}) {
        main.lvWsStatus()->setViewMode(mode);
        runFor(100);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.row) + " in view mode " + std::to_string(mode));
            pages->clearRequests();
            EXPECT_EQ(dragOver(main, QString::fromLatin1(c.row), nonce, false).accepted, c.allowed);
            EXPECT_TRUE(main.lvWsStatus()->dropHighlight().isEmpty());
        }
    }
    main.lvWsStatus()->setViewMode(3);
    runFor(100);
    // While over a row, that row is the drop highlight.
    QMimeData data;
    data.setText(nonce);
    QDragEnterEvent enter(pointOf(main, QStringLiteral("PC02")), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(listViewport(main), &enter);
    QDragMoveEvent move(pointOf(main, QStringLiteral("PC02")), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(listViewport(main), &move);
    EXPECT_FALSE(move.isAccepted());
    EXPECT_EQ(main.lvWsStatus()->dropHighlight(), QStringLiteral("PC02"));
    runFor(200);
    EXPECT_TRUE(pages->requests().isEmpty());
}

// A drop acts only for the drag its pane marked, the open bill's first, and
// clears the marks; a drag that ended elsewhere, or another pane's later drag,
// leaves nothing behind.
TEST_F(TicketsAndDropTest, DropActsOnTheMarkOfItsOwnDragOnly)
{
    struct Case {
        const char* name;
        std::function<QString(frmMain&)> arrange; // gives the text the dropped drag carries
        QString path;                              // empty: the drop does nothing
        QString query;
    };
    const Case cases[] = {
        {"an open bill", [](frmMain& m) { return startDrag(m.wbOpenBills(), QStringLiteral("bill17")); }, logonMember,
         bill17OnPC03},
        {"a ticket", [](frmMain& m) { return startDrag(m.wbNewCard(), QStringLiteral("ticket")); }, tickets,
         ticketOnPC03},
        {"a bill whose drag ended elsewhere",
         [](frmMain& m) {
             const QString nonce = startDrag(m.wbOpenBills(), QStringLiteral("bill17"));
             endDrag(m.wbOpenBills(), QStringLiteral("bill17"));
             return nonce;
         },
         {}, {}},
        {"a bill, then a ticket's drag",
         [](frmMain& m) {
             const QString nonce = startDrag(m.wbOpenBills(), QStringLiteral("bill17"));
             startDrag(m.wbNewCard(), QStringLiteral("ticket"));
             return nonce;
         },
         {}, {}},
        {"a ticket drag after a bill's that ended elsewhere",
         [](frmMain& m) {
             startDrag(m.wbOpenBills(), QStringLiteral("bill17"));
             endDrag(m.wbOpenBills(), QStringLiteral("bill17"));
             return startDrag(m.wbNewCard(), QStringLiteral("ticket"));
         },
         tickets, ticketOnPC03},
        {"outside every bill", [](frmMain& m) { return startDrag(m.wbOpenBills(), QStringLiteral("outside")); }, {}, {}},
        {"text no pane marked", [](frmMain&) { return QStringLiteral("from elsewhere"); }, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmMain& main = readyMain();
        const QString carried = c.arrange(main);
        pages->clearRequests();
        const DragOutcome first = dragOver(main, QStringLiteral("PC03"), carried);
        EXPECT_EQ(first.dropped, !c.path.isEmpty());
        if (!c.path.isEmpty()) {
            ASSERT_TRUE(waitForRequest(c.path));
            EXPECT_EQ(pages->requestsFor(c.path).first().query, c.query);
        }
        // The marks went with the drop: the same drag again is none of the panes'.
        EXPECT_FALSE(dragOver(main, QStringLiteral("PC03"), carried).dropped);
        runFor(300);
        EXPECT_EQ(pages->requestsFor(logonMember).size() + ticketRequests("LogonCard").size(), c.path.isEmpty() ? 0 : 1);
        EXPECT_TRUE(main.lvWsStatus()->dropHighlight().isEmpty());
        ConsoleWindows::destroyAll();
    }
}

} // namespace
