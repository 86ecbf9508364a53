// The page worker pool answers every page it is given, over the wire: a
// client that leaves while its page waits takes no worker's turn, a worker
// started again takes the pages that waited for it, a worker that ends while
// idle takes no page down with it, a call of a few hundred KB crosses the
// channel to the server's objects both ways, the console's pages are run
// beside slow pages elsewhere, a page waits for a worker within a bound, and
// what pages add to the hub holds neither its memory nor the stop. One worker
// shows each fault of the pool.
#include "tests/e2e/MarkingPages.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <unistd.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

using test::BillingServer;
using test::RawHttpClient;
using test::ask;
using test::marked;
using test::writeMarkingPage;

constexpr int PageWaitMs = 30000;

// A page that runs until the test lets it end.
const QByteArray HeldPage = "mark('held runs'); while (marks('held may end') == 0) {} Response.Write('held');";

void letHeldPageEnd(BillingServer& s)
{
    ASSERT_TRUE(s.server.runSql(u"INSERT INTO EventLog (elWorkstation, elEvent) VALUES ('test', 'held may end')"_s));
}

void startWithOneWorker(BillingServer& s)
{
    writeMarkingPage(s, u"held.asp"_s, HeldPage);
    writeMarkingPage(s, u"plain.asp"_s, "Response.Write('plain');");
    s.server.setSetting(u"WebHost"_s, u"PageWorkers"_s, u"1"_s);
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks));
}

::testing::AssertionResult answersPlain(const std::optional<test::HttpReply>& answer)
{
    if (!answer)
        return ::testing::AssertionFailure() << "no answer";
    if (answer->status != 200 || answer->body != "plain")
        return ::testing::AssertionFailure() << answer->status << " " << answer->body.constData();
    return ::testing::AssertionSuccess();
}

// Clients that send a page and leave while it waits behind a running one:
// once the worker is free, the page of a client still there is run at once.
TEST(PagesInProcessesOverTheWire, AClientThatLeavesWhileItsPageWaitsTakesNoWorkersTurn)
{
    BillingServer s;
    startWithOneWorker(s);
    ASSERT_FALSE(HasFatalFailure());

    const auto held = ask(s, "/asp/held.asp");
    ASSERT_TRUE(marked(s, u"held runs"_s));
    for (int i = 0; i < 3; ++i)
        ask(s, "/asp/plain.asp"); // and closed at once
    // The server has seen the clients go by the time it answers a station's minute.
    s.advanceOneMinute();
    const auto waiting = ask(s, "/asp/plain.asp");
    letHeldPageEnd(s);
    ASSERT_TRUE(held->reply(PageWaitMs));
    EXPECT_TRUE(answersPlain(waiting->reply(PageWaitMs)));
    EXPECT_TRUE(s.server.terminate());
}

// Pages that end their worker within its first second (for memory), then a
// plain page: it is run once the worker is started again.
TEST(PagesInProcessesOverTheWire, AWorkerStartedAgainTakesThePagesThatWaited)
{
    BillingServer s;
    writeMarkingPage(s, u"big.asp"_s, "var a = new Uint8Array(256e6).fill(1); Response.Write(a.length);");
    s.server.setSetting(u"WebHost"_s, u"ScriptHeapLimitMB"_s, u"32"_s);
    startWithOneWorker(s);
    ASSERT_FALSE(HasFatalFailure());

    for (int i = 0; i < 3; ++i) {
        const auto big = RawHttpClient::exchange(s.server.httpPort(), "GET", "/asp/big.asp");
        ASSERT_TRUE(big);
        EXPECT_EQ(big->status, 500);
    }
    EXPECT_TRUE(answersPlain(ask(s, "/asp/plain.asp")->reply(PageWaitMs)));
    EXPECT_TRUE(s.server.terminate());
}

// A worker that grew past its bound is ended after its page, while the next
// page already waits for it: that page is run by the worker started after
// it, never answered 500 for the end of the one before.
TEST(PagesInProcessesOverTheWire, AWorkerEndedWhileIdleTakesNoPageDownWithIt)
{
    BillingServer s;
    // Held through the answer: the worker is past its growth bound when it answers.
    writeMarkingPage(s, u"grow.asp"_s, "var a = new Uint8Array(100e6).fill(1); Response.Write('grew ' + a[7]);");
    s.server.setSetting(u"WebHost"_s, u"ScriptHeapLimitMB"_s, u"512"_s);
    startWithOneWorker(s);
    ASSERT_FALSE(HasFatalFailure());

    for (int i = 0; i < 3; ++i) {
        const auto grow = ask(s, "/asp/grow.asp");
        const auto next = ask(s, "/asp/plain.asp");
        const auto grown = grow->reply(PageWaitMs);
        ASSERT_TRUE(grown);
        EXPECT_EQ(grown->body, "grew 1");
        EXPECT_TRUE(answersPlain(next->reply(PageWaitMs))) << "round " << i;
    }
    // And the workers killed from outside while idle (the one and the one
    // kept for the console's pages): the next page is run all the same.
    std::vector<std::pair<pid_t, long long>> workers;
    ASSERT_TRUE(test::runEventsUntil([&] { return (workers = test::pageWorkersOf(s.server.processId())).size() == 2; },
                                     PageWaitMs));
    for (const auto& [pid, ticks] : workers)
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
    EXPECT_TRUE(answersPlain(ask(s, "/asp/plain.asp")->reply(PageWaitMs)));
    EXPECT_TRUE(s.server.terminate());
}

// Calls carrying 300 KB and 2 MB of text into the server's objects and back:
// each is answered, and the next page runs on the same worker.
TEST(PagesInProcessesOverTheWire, ACallOfAFewHundredKBCrossesTheChannelBothWays)
{
    BillingServer s;
    writeMarkingPage(s, u"long.asp"_s, R"js(var n = Number(Request.QueryString('n'));
        var text = new Array(n + 1).join('x');
        var hub = Orvane.Workstations(OVAccessCode);
        hub.SetOption('long text', text);
        var back = hub.getOption('long text');
        Response.Write((back == text) + '|' + back.length);)js");
    startWithOneWorker(s);
    ASSERT_FALSE(HasFatalFailure());

    for (const int length : {300 * 1000, 2 * 1000 * 1000}) {
        const auto answer = ask(s, "/asp/long.asp?n=" + QByteArray::number(length))->reply(PageWaitMs);
        ASSERT_TRUE(answer) << length;
        EXPECT_EQ(answer->status, 200) << answer->body.left(300).constData();
        EXPECT_EQ(answer->body, "true|" + QByteArray::number(length)) << answer->body.left(300).constData();
        EXPECT_TRUE(answersPlain(ask(s, "/asp/plain.asp")->reply(PageWaitMs)));
    }
    EXPECT_TRUE(s.server.terminate());
}

// A page passing a posted text of 200,000 characters on as a customer's
// id, 15 times: each call answers that there is no such account (each is one
// step on the loop, which costs the id's length), and a station's minute is
// billed beside them.
TEST(PagesInProcessesOverTheWire, ALongTextPassedOnAsAnIdIsAnsweredBesideAStation)
{
    BillingServer s;
    writeMarkingPage(s, u"pay.asp"_s, R"js(var id = new Array(200001).join('x');
        var hub = Orvane.Workstations(OVAccessCode);
        var said = [];
        for (var i = 0; i < 15; ++i) { var e = ref(); hub.CustomerPayment(id, 1, e); said.push(e.value); }
        Response.Write(said[0] + '|' + said.length + '|' + hub.LogonEmp(id, 'pw'));)js");
    startWithOneWorker(s);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(s.openShiftAndLogOn());

    const auto page = ask(s, "/asp/pay.asp");
    const int charged = s.minutesCharged();
    s.advanceOneMinute();
    EXPECT_EQ(s.minutesCharged(), charged + 1);
    const auto answer = page->reply(PageWaitMs);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "Unknown customer account.|15|false");
    EXPECT_EQ(s.one(u"SELECT COUNT(*) FROM Billing WHERE length(bCustomer) > 1000"_s), u"0"_s);
    EXPECT_TRUE(s.server.terminate());
}

// A sort far larger than the page's memory limit, which the engine would
// spill to temporary files: it is held in the worker's memory, where the
// page's limit ends it (the page answers 500), and the next page runs.
TEST(PagesInProcessesOverTheWire, APagesSortSpillsIntoItsMemoryWhereItsLimitHoldsIt)
{
    BillingServer s;
    writeMarkingPage(s, u"sort.asp"_s, R"js(var rs = cn.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
        + "SELECT i + 1 FROM n WHERE i < 1000000) SELECT i FROM n ORDER BY randomblob(1000)");
        Response.Write('sorted ' + rs('i'));)js");
    s.server.setSetting(u"WebHost"_s, u"ScriptHeapLimitMB"_s, u"32"_s);
    s.server.setSetting(u"WebHost"_s, u"ScriptTimeoutSeconds"_s, u"300"_s);
    startWithOneWorker(s);
    ASSERT_FALSE(HasFatalFailure());

    const auto answer = ask(s, "/asp/sort.asp")->reply(300000);
    ASSERT_TRUE(answer);
    // Ended by the worker's own watchdog or by the server, whichever sees it first.
    EXPECT_EQ(answer->status, 500) << answer->body.left(300).constData();
    EXPECT_FALSE(answer->body.startsWith("sorted"));
    EXPECT_TRUE(answersPlain(ask(s, "/asp/plain.asp")->reply(PageWaitMs)));
    EXPECT_TRUE(s.server.terminate());
}

// Hard links in html/asp/ to the server's settings file (the access code in it)
// and to its database are refused as any missing file;
// a file of the site beside them is served.
TEST(PagesInProcessesOverTheWire, TheWebHostRefusesTheServersOwnFilesReachedByAHardLink)
{
    BillingServer s;
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks));
    // Where the pages are, which anyone may ask for.
    QDir().mkpath(s.server.file(u"html/asp"_s));
    QFile site(s.server.file(u"html/asp/site.txt"_s));
    ASSERT_TRUE(site.open(QIODevice::WriteOnly));
    site.write("site");
    site.close();
    for (const QString& own : {u"ov2004.conf"_s, u"ov2004.mdb"_s}) {
        const QString link = s.server.file(u"html/asp/"_s + own + u".txt"_s);
        ASSERT_EQ(::link(QFile::encodeName(s.server.file(own)).constData(), QFile::encodeName(link).constData()), 0)
            << own.toStdString();
        const auto answer = RawHttpClient::exchange(s.server.httpPort(), "GET", "/asp/" + own.toLatin1() + ".txt");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 404) << own.toStdString();
        EXPECT_FALSE(answer->body.contains("AccessCode")) << own.toStdString();
    }
    const auto served = RawHttpClient::exchange(s.server.httpPort(), "GET", "/asp/site.txt");
    ASSERT_TRUE(served);
    EXPECT_EQ(served->body, "site");
    EXPECT_TRUE(s.server.terminate());
}

// html/ovm/plain.asp, a page of the console's.
void writeConsolePage(const BillingServer& s)
{
    QDir().mkpath(s.server.file(u"html/ovm"_s));
    QFile file(s.server.file(u"html/ovm/plain.asp"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("<% Response.Write('plain'); %>");
}

// Whether a client got more than its one answer, once the server has
// answered a station's minute after it.
bool answeredAgain(BillingServer& s, const std::vector<std::unique_ptr<RawHttpClient>>& clients)
{
    s.advanceOneMinute();
    for (const auto& client : clients)
        if (client->hasPendingBytes())
            return true;
    return false;
}

// The only worker runs a slow page of an open folder and twenty more wait for
// it: a page of the console's folder is run at once, by the worker kept for
// it, which takes none of the others; each of them is run once the slow page
// ends, and answered once.
TEST(PagesInProcessesOverTheWire, TheConsolesPageIsRunWhileSlowPagesElsewhereHoldEveryWorker)
{
    constexpr int Queued = 20;
    BillingServer s;
    writeConsolePage(s);
    startWithOneWorker(s);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(s.openShiftAndLogOn());

    const auto held = ask(s, "/asp/held.asp");
    ASSERT_TRUE(marked(s, u"held runs"_s));
    std::vector<std::unique_ptr<RawHttpClient>> queued;
    for (int i = 0; i < Queued; ++i)
        queued.push_back(ask(s, "/asp/plain.asp"));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(answersPlain(ask(s, "/ovm/plain.asp")->reply(PageWaitMs))) << i;
    // The kept worker took none of those that came before the console's.
    s.advanceOneMinute();
    for (const auto& client : queued)
        EXPECT_FALSE(client->hasPendingBytes());
    EXPECT_FALSE(held->hasPendingBytes());

    letHeldPageEnd(s);
    const auto heldAnswer = held->reply(PageWaitMs);
    ASSERT_TRUE(heldAnswer);
    EXPECT_EQ(heldAnswer->body, "held");
    for (const auto& client : queued)
        EXPECT_TRUE(answersPlain(client->reply(PageWaitMs)));
    EXPECT_FALSE(answeredAgain(s, queued));
    EXPECT_TRUE(s.server.terminate());
}

// Pages that wait longer than [WebHost] PageWaitSeconds for the one busy
// worker answer 503 saying so, each once; the page running goes on and
// answers, and the next page runs.
TEST(PagesInProcessesOverTheWire, APageThatWaitedItsBoundForAWorkerAnswers503SayingSo)
{
    constexpr int Queued = 5;
    BillingServer s;
    s.server.setSetting(u"WebHost"_s, u"PageWaitSeconds"_s, u"1"_s);
    startWithOneWorker(s);
    ASSERT_FALSE(HasFatalFailure());

    const auto held = ask(s, "/asp/held.asp");
    ASSERT_TRUE(marked(s, u"held runs"_s));
    std::vector<std::unique_ptr<RawHttpClient>> queued;
    for (int i = 0; i < Queued; ++i)
        queued.push_back(ask(s, "/asp/plain.asp"));
    for (const auto& client : queued) {
        const auto answer = client->reply(PageWaitMs);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 503);
        EXPECT_EQ(answer->body, "The page was not run: no page worker became free within 1 s. Try it again in a moment.");
    }
    EXPECT_FALSE(answeredAgain(s, queued));
    EXPECT_FALSE(held->hasPendingBytes());

    letHeldPageEnd(s);
    const auto heldAnswer = held->reply(PageWaitMs);
    ASSERT_TRUE(heldAnswer);
    EXPECT_EQ(heldAnswer->body, "held");
    EXPECT_TRUE(answersPlain(ask(s, "/asp/plain.asp")->reply(PageWaitMs)));
    EXPECT_TRUE(s.server.terminate());
}

// Sixteen pages, each trying to add 50 workstations named with 190,000
// characters more: each call fails at once with the reason and adds
// nothing; names of the longest length a workstation takes are added (25 a
// page). The stop (which disconnects every workstation, telling the console
// each time) then ends within its bound.
TEST(PagesInProcessesOverTheWire, ANameTooLongForAWorkstationIsRefusedAndManyAddedHoldNoStop)
{
    constexpr int Pages = 16;
    constexpr int Tries = 50;
    constexpr int Each = 25;
    BillingServer s;
    writeMarkingPage(s, u"add.asp"_s, R"js(var hub = Orvane.Workstations(OVAccessCode);
        var from = Number(Request.QueryString('from'));
        var pad = new Array(256).join('x');
        var long = new Array(190001).join('y');
        function name(i) { return ('ws' + i + pad).substr(0, 255); }
        var said = {};
        for (var i = 0; i < )js" + QByteArray::number(Tries) + R"js(; ++i) {
            try { hub.Add(from + i, name(from + i) + long, 0); said.added = 'added'; }
            catch (e) { said[e.number + ' ' + e.description] = true; }
        }
        for (var i = 0; i < )js" + QByteArray::number(Each) + R"js(; ++i) hub.Add(from + i, name(from + i), 0);
        Response.Write(Object.keys(said).join(',') + '|' + hub.Item(name(from)).wsName.length + '|' + hub.Count);)js");
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks));

    std::vector<std::unique_ptr<RawHttpClient>> pages;
    for (int p = 0; p < Pages; ++p)
        pages.push_back(ask(s, "/asp/add.asp?from=" + QByteArray::number(1000 + p * Tries)));
    for (const auto& page : pages) {
        const auto answer = page->reply(PageWaitMs);
        ASSERT_TRUE(answer);
        EXPECT_TRUE(answer->body.startsWith("5 A workstation's name has at most 255 characters.|255|"))
            << answer->body.left(300).constData();
    }
    const auto count = RawHttpClient::exchange(s.server.httpPort(), "GET", "/asp/add.asp?from=1000");
    ASSERT_TRUE(count);
    EXPECT_TRUE(count->body.endsWith("|" + QByteArray::number(Pages * Each))) << count->body.left(300).constData();
    EXPECT_TRUE(s.server.terminate());
}

} // namespace
} // namespace ov
