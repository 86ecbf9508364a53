// Pages run beside the server's loop, over the wire: a page that runs long
// holds no station, a report over a busy week's bills answers with their
// total, and two pages paying one bill at once end in one payment. Each page
// marks in the event log that it runs and waits for what the test does, so
// that the order of events is held by the test, never by the speed of the
// machine.
#include "tests/e2e/MarkingPages.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

using test::BillingServer;
using test::RawHttpClient;
using test::ask;
using test::marked;
using test::writeMarkingPage;

constexpr int DefaultUserCode = 17;
// A report reads every row through the script bridge: how long that takes
// depends on the machine, so the report's page gets a limit far beyond it and
// the test waits as long.
constexpr int ReportSeconds = 600;
constexpr int ReportWaitMs = ReportSeconds * 1000;

// Stored bills of one customer with amounts and payments that vary, for a report to total.
QString storedBills(int count)
{
    return uR"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
               INSERT INTO Billing (bCustomer, bWsName, bTime, bAmount, bPayment, bOpen, bIsBill, bShift)
               SELECT 'ann', 'PC1', '2026-03-04 05:06:07', (i % 997) * 125 + 5, (i % 13) * 10000, 0, -1, 1
               FROM n;)"_s.arg(count);
}

// The pages are in place before the server starts: the web host serves the
// html folder it found at its start.

// The page runs until the test lets it go; meanwhile a station's round trip
// and a customer's logon are answered, and the page has not answered yet.
TEST(PagesBesideTheLoopOverTheWire, APageThatRunsLongHoldsNoStationNorLogon)
{
    BillingServer s;
    writeMarkingPage(s, u"long.asp"_s, R"js(mark("long page runs");
        var spins = 0;
        while (marks("long page may end") == 0)
            for (var i = 0; i < 100000; ++i) spins += i % 7;
        Response.Write("ended"); )js");
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks));
    ASSERT_TRUE(s.openShift());
    ASSERT_TRUE(s.connect(s.client, test::ClientName));

    const auto page = ask(s, "/asp/long.asp");
    ASSERT_TRUE(marked(s, u"long page runs"_s));
    const int answersBefore = s.client->receivedWithCode(DefaultUserCode).size();
    s.client->send(u"18|"_s);
    EXPECT_TRUE(s.client->waitForCode(DefaultUserCode, answersBefore + 1)) << "the round trip waited for the page";
    EXPECT_TRUE(s.logOn(*s.client)) << "the logon waited for the page";
    EXPECT_FALSE(page->hasPendingBytes()) << "the page ended before the station was answered";

    ASSERT_TRUE(s.server.runSql(u"INSERT INTO EventLog (elWorkstation, elEvent) VALUES ('test', 'long page may end')"_s));
    const auto answer = page->reply();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, "ended");
    EXPECT_TRUE(s.server.terminate());
}

// With one worker, a second page waits for the first in the web host: the
// station is answered meanwhile, and the second page runs once the first ends.
TEST(PagesBesideTheLoopOverTheWire, APageWaitingForAWorkerWaitsInTheWebHost)
{
    BillingServer s;
    writeMarkingPage(s, u"long.asp"_s, R"js(mark("long page runs");
        while (marks("long page may end") == 0) {}
        Response.Write("ended"); )js");
    writeMarkingPage(s, u"short.asp"_s, R"js(Response.Write(marks("long page may end")); )js");
    s.server.setSetting(u"WebHost"_s, u"PageWorkers"_s, u"1"_s);
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks));
    ASSERT_TRUE(s.connect(s.client, test::ClientName));

    const auto first = ask(s, "/asp/long.asp");
    ASSERT_TRUE(marked(s, u"long page runs"_s));
    const auto second = ask(s, "/asp/short.asp");
    const int answersBefore = s.client->receivedWithCode(DefaultUserCode).size();
    s.client->send(u"18|"_s);
    EXPECT_TRUE(s.client->waitForCode(DefaultUserCode, answersBefore + 1)) << "the round trip waited for a page";
    EXPECT_FALSE(second->hasPendingBytes()) << "the second page ran beside the first";

    ASSERT_TRUE(s.server.runSql(u"INSERT INTO EventLog (elWorkstation, elEvent) VALUES ('test', 'long page may end')"_s));
    const auto ended = first->reply();
    const auto waited = second->reply();
    ASSERT_TRUE(ended && waited);
    EXPECT_EQ(ended->body, "ended");
    EXPECT_EQ(waited->body, "1") << "the second page ran after the first";
    EXPECT_TRUE(s.server.terminate());
}

// 20,000 bills (a busy cafe's week) read through a recordset of the data
// store, each field read as a page reads it, while a station bills: halfway
// through, the report waits until the station has had an answer.
TEST(PagesBesideTheLoopOverTheWire, AReportOverAWeeksBillsAnswersWithTheirTotal)
{
    constexpr int Bills = 20000;
    BillingServer s;
    writeMarkingPage(s, u"report.asp"_s, R"js(var db = Orvane.OVDatabase();
        var rs = db.CreateRecordset(db.CreateCommand("SELECT * FROM Billing WHERE bIsBill <> 0 ORDER BY bID"));
        var count = 0, billed = 0, paid = 0, late = 0;
        while (!rs.EOF) {
            if (++count == 10000) {
                mark("report half read");
                while (marks("report may go on") == 0) {}
            }
            billed += Math.round(rs.Fields("bAmount").Value * 10000);
            paid += Math.round(rs("bPayment") * 10000);
            if (rs.Fields("bTime").Value.getHours() >= 5) ++late;
            rs.MoveNext();
        }
        Response.Write(count + "|" + billed + "|" + paid + "|" + late); )js");
    s.server.setSetting(u"WebHost"_s, u"ScriptTimeoutSeconds"_s, QString::number(ReportSeconds));
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks, storedBills(Bills)));
    ASSERT_TRUE(s.openShiftAndLogOn());

    const auto report = ask(s, "/asp/report.asp");
    ASSERT_TRUE(marked(s, u"report half read"_s, 1, ReportWaitMs));
    const int answersBefore = s.client->receivedWithCode(DefaultUserCode).size();
    s.client->send(u"18|"_s);
    EXPECT_TRUE(s.client->waitForCode(DefaultUserCode, answersBefore + 1)) << "the station waited for the report";
    ASSERT_TRUE(s.server.runSql(u"INSERT INTO EventLog (elWorkstation, elEvent) VALUES ('test', 'report may go on')"_s));
    const auto answer = report->reply(ReportWaitMs);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    const QString expected = s.one(u"SELECT COUNT(*) || '|' || SUM(bAmount) || '|' || SUM(bPayment) || '|' || COUNT(*)"
                                   " FROM Billing WHERE bIsBill <> 0"_s);
    EXPECT_EQ(QString::fromUtf8(answer->body), expected);
    EXPECT_GE(expected.section(u'|', 0, 0).toInt(), Bills) << "the report read every bill";
    EXPECT_TRUE(s.client->isConnected());
    EXPECT_TRUE(s.server.terminate());
}

// Three reports over a busy month's bills (some 80,000) at once, under the
// default memory limit: each holds its rows halfway until all three are
// there, so that their memory is held side by side, and each answers whole.
TEST(PagesBesideTheLoopOverTheWire, ThreeReportsOverAMonthsBillsRunSideBySide)
{
    constexpr int Bills = 80000;
    constexpr int Reports = 3;
    BillingServer s;
    writeMarkingPage(s, u"month.asp"_s, R"js(var db = Orvane.OVDatabase();
        var rs = db.CreateRecordset(db.CreateCommand("SELECT bID, bCustomer, bTime, bAmount, bPayment FROM Billing WHERE bIsBill <> 0 ORDER BY bID"));
        var count = 0, billed = 0, paid = 0, late = 0;
        while (!rs.EOF) {
            if (++count == 40000) {
                mark("month half read");
                while (marks("month half read") < 3) {}
            }
            billed += Math.round(rs.Fields("bAmount").Value * 10000);
            paid += Math.round(rs("bPayment") * 10000);
            if (rs.Fields("bTime").Value.getHours() >= 5 && rs("bCustomer") != "") ++late;
            rs.MoveNext();
        }
        Response.Write(count + "|" + billed + "|" + paid + "|" + late); )js");
    s.server.setSetting(u"WebHost"_s, u"ScriptTimeoutSeconds"_s, QString::number(ReportSeconds));
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks, storedBills(Bills)));

    std::vector<std::unique_ptr<RawHttpClient>> reports;
    for (int i = 0; i < Reports; ++i)
        reports.push_back(ask(s, "/asp/month.asp"));
    ASSERT_TRUE(marked(s, u"month half read"_s, Reports, ReportWaitMs)) << "the three ran side by side";
    const QString expected = s.one(u"SELECT COUNT(*) || '|' || SUM(bAmount) || '|' || SUM(bPayment) || '|' || COUNT(*)"
                                   " FROM Billing WHERE bIsBill <> 0"_s);
    for (const auto& report : reports) {
        const auto answer = report->reply(ReportWaitMs);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200) << answer->body.toStdString();
        EXPECT_EQ(QString::fromUtf8(answer->body), expected);
    }
    EXPECT_TRUE(s.server.terminate());
}

// Both pages run before either pays: the hub takes one payment and refuses
// the other with its number, and the bill holds the amount once.
TEST(PagesBesideTheLoopOverTheWire, TwoPagesPayingOneBillAtOnceEndInOnePayment)
{
    BillingServer s;
    writeMarkingPage(s, u"pay.asp"_s, R"js(mark("payer runs");
        while (marks("payer runs") < 2) {}
        var hub = Orvane.Workstations(OVAccessCode);
        try {
            hub.BillPayment(Number(Request("bill")), 3.5, -1);
            Response.Write("paid");
        } catch (e) {
            Response.Write(e.number);
        } )js");
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks));
    ASSERT_TRUE(s.openShiftAndLogOn());
    const DispatchPtr ws = s.console->hub->get(u"Item"_s, {Variant(test::ClientName)}).value().asObject();
    ASSERT_TRUE(ws->call(u"logoffUser"_s).ok());
    const QString bill = s.one(u"SELECT bID FROM Billing WHERE bIsBill <> 0"_s);
    ASSERT_EQ(s.one(u"SELECT bOpen FROM Billing"_s), u"True"_s);

    const QByteArray target = "/asp/pay.asp?bill=" + bill.toUtf8();
    const auto first = ask(s, target);
    const auto second = ask(s, target);
    const auto one = first->reply();
    const auto other = second->reply();
    ASSERT_TRUE(one && other);
    QStringList outcomes{QString::fromUtf8(one->body), QString::fromUtf8(other->body)};
    std::sort(outcomes.begin(), outcomes.end());
    EXPECT_EQ(outcomes, (QStringList{u"3251"_s, u"paid"_s})) << s.server.output().toStdString();
    EXPECT_EQ(s.one(u"SELECT bPayment || '|' || bOpen FROM Billing WHERE bID = %1"_s.arg(bill)), u"35000|0"_s);
    EXPECT_TRUE(s.server.terminate());
}

} // namespace
} // namespace ov
