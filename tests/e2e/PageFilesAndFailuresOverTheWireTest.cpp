// What a page meets however the server was started and however it ends: its
// relative file names are the program folder's, its texts cross to the
// server's objects whole, the count of its failures reaches the event log
// once the minute is over (on the test hooks' clock) and at the stop, and a
// page the stop cut is named there as every other page cut short.
#include "tests/e2e/MarkingPages.h"

#include "server/datastore/Connection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

using test::BillingServer;
using test::RawHttpClient;
using test::ask;
using test::marked;
using test::writeMarkingPage;

constexpr int PageWaitMs = 30000;

// html/asp/<name> holding exactly `text`.
void writePage(const BillingServer& s, const QString& name, const QByteArray& text)
{
    QDir().mkpath(s.server.file(u"html/asp"_s));
    QFile file(s.server.file(u"html/asp/"_s + name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

void makeFileHolding(const QString& file, const QString& text)
{
    const ConnectionPtr made = Connection::create();
    ASSERT_TRUE(made->create(file));
    ASSERT_TRUE(made->executeScript(u"CREATE TABLE T (v TEXT); INSERT INTO T VALUES ('%1');"_s.arg(text)));
}

QByteArray body(const BillingServer& s, const QByteArray& target)
{
    const auto answer = RawHttpClient::exchange(s.server.httpPort(), "GET", target);
    if (!answer)
        return "<no answer>";
    return QByteArray::number(answer->status) + " " + answer->body;
}

int eventLines(const BillingServer& s, const QString& like)
{
    return s.one(u"SELECT COUNT(*) FROM EventLog WHERE elEvent LIKE '%1'"_s.arg(like)).toInt();
}

// Started from another folder, which holds files of the same names, the
// server's pages open, attach and name by a connection string the program
// folder's files.
TEST(PageFilesAndFailuresOverTheWire, ARelativeFileNameIsTheProgramFoldersWhateverFolderTheServerStartedIn)
{
    BillingServer s;
    QTemporaryDir elsewhere;
    makeFileHolding(elsewhere.filePath(u"other.mdb"_s), u"working folder"_s);
    makeFileHolding(s.server.file(u"other.mdb"_s), u"program folder"_s);
    writePage(s, u"files.asp"_s, R"(<%
var cn = Orvane.GetConnection("ov2004.mdb");
Response.Write(cn.Execute("SELECT cID FROM Customers WHERE cID = 'ann'")("cID"));
cn.Execute("ATTACH 'other.mdb' AS o");
Response.Write(" / " + cn.Execute("SELECT v FROM o.T")("v"));
var other = Orvane.GetConnection("other.mdb");
other.Close();
other.ConnectionString = "other.mdb";
other.Open();
Response.Write(" / " + other.Execute("SELECT v FROM T")("v") + " / " + other.ConnectionString);
%>)");
    s.server.startIn(elsewhere.path());
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks));

    EXPECT_EQ(body(s, "/asp/files.asp"), "200 ann / program folder / program folder / other.mdb");
    EXPECT_TRUE(s.server.terminate());
}

// A text crosses the page's channel to the server's objects and back whole,
// whatever its first character (the hub's shiftName set and read back); a
// lone surrogate crosses as U+FFFD. An id
// beginning with U+FEFF reaches the hub as it is, which refuses it.
TEST(PageFilesAndFailuresOverTheWire, APagesTextsCrossToTheServersObjectsWhole)
{
    BillingServer s;
    writePage(s, u"texts.asp"_s, R"(<%
var hub = Orvane.Workstations(OVAccessCode);
var before = hub.shiftName;
var cases = [["U+FEFF", "\ufeffpad", "\ufeffpad"], ["U+FEFF alone", "\ufeff", "\ufeff"],
             ["U+200B", "\u200bpad", "\u200bpad"], ["U+FFFD", "\ufffdpad", "\ufffdpad"],
             ["lone surrogate", "\ud800pad", "\ufffdpad"], ["NUL", "\u0000pad", "\u0000pad"],
             ["NUL inside", "p\u0000ad", "p\u0000ad"]];
var out = [];
for (var i = 0; i < cases.length; ++i) {
  hub.shiftName = cases[i][1];
  var back = hub.shiftName, codes = [];
  for (var j = 0; j < back.length; ++j) codes.push(back.charCodeAt(j).toString(16));
  out.push(cases[i][0] + (back === cases[i][2] ? " whole" : " came back as " + codes.join(",")));
}
hub.shiftName = before;
try { hub.SaveCard("\ufeffpad", "pw", "Std", true, false, 0, 0, -1); out.push("SaveCard stored"); }
catch (e) { out.push("SaveCard " + e.number); }
Response.Write(out.join("\n"));
%>)");
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks));

    EXPECT_EQ(body(s, "/asp/texts.asp"), "200 U+FEFF whole\nU+FEFF alone whole\nU+200B whole\nU+FFFD whole\n"
                                         "lone surrogate whole\nNUL whole\nNUL inside whole\nSaveCard 5")
        << s.server.output().toStdString();
    EXPECT_EQ(s.one(u"SELECT COUNT(*) FROM Customers WHERE cID LIKE '%pad'"_s), u"0"_s);
    EXPECT_TRUE(s.server.terminate());
}

// Eight failures of a page at once: five lines, and the count of the other
// three once the minute is over on the test hooks' clock, not before. The
// count of a later burst goes in at the stop.
TEST(PageFilesAndFailuresOverTheWire, TheCountOfABurstIsWrittenOnceTheMinuteIsOverAndAtTheStop)
{
    BillingServer s;
    writePage(s, u"fail.asp"_s, "<% throw new Error('burst'); %>");
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks));
    const QString failedLine = u"The page /asp/fail.asp failed at /asp/fail.asp:1 (an uncaught error): Error: burst"_s;
    const QString countLike = u"The page /asp/fail.asp failed %1 more time(s) within a minute%"_s;

    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(body(s, "/asp/fail.asp").startsWith("500 ")) << i;
    EXPECT_EQ(eventLines(s, failedLine), 5);
    ASSERT_TRUE(s.advance(59));
    EXPECT_EQ(eventLines(s, u"%more time(s)%"_s), 0) << "the minute is not over";
    ASSERT_TRUE(s.advance(1));
    EXPECT_TRUE(test::runEventsUntil([&] { return eventLines(s, countLike.arg(3)) == 1; }, PageWaitMs));

    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(body(s, "/asp/fail.asp").startsWith("500 ")) << i;
    EXPECT_EQ(eventLines(s, failedLine), 10);
    ASSERT_TRUE(s.server.terminate());
    EXPECT_EQ(eventLines(s, countLike.arg(2)), 1);
    EXPECT_EQ(eventLines(s, u"%more time(s)%"_s), 2);
}

// A page running at the stop answers 503 and is named in the event log, in
// the form the failure lines name a page.
TEST(PageFilesAndFailuresOverTheWire, APageCutByTheStopIsLogged)
{
    BillingServer s;
    writeMarkingPage(s, u"spin.asp"_s, "mark('spin runs');\nfor (;;) {}\n");
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks));

    const auto page = ask(s, "/asp/spin.asp");
    ASSERT_TRUE(marked(s, u"spin runs"_s));
    ASSERT_TRUE(s.server.terminate(10000));
    const auto answer = page->reply(PageWaitMs);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 503);
    EXPECT_EQ(eventLines(s, u"The page /asp/spin.asp was ended: the server is stopping."_s), 1);
}

} // namespace
} // namespace ov
