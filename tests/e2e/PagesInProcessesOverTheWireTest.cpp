// Pages run in worker processes that the server ends, over the wire: a
// statement's one long step, a sort that cannot be cut, an allocation of one
// step and a worker's crash each end that page's worker with the page's
// answer, never the server, its stations or the other pages; the stop never
// waits on a page. Each page marks in the event log that it runs, so that the
// test acts on what the page is doing, never on the speed of the machine.
#include "bench/MonthOfBills.h"
#include "server/datastore/Connection.h"
#include "tests/e2e/MarkingPages.h"

#include <QDir>
#include <QFile>

#include <csignal>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

using test::BillingServer;
using test::RawHttpClient;
using test::ask;
using test::pageWorkersOf;
using test::marked;
using test::writeMarkingPage;

constexpr int PageWaitMs = 30000;

// One statement whose one step (a function over long texts) holds the write
// lock for seconds: the engine looks at nothing meanwhile.
QByteArray longStep(int length)
{
    return QByteArray(R"js(cn.Execute("UPDATE Options SET oOPtion = oOPtion WHERE oOptionName = 'zz' AND )js")
        + "length(ltrim(printf('%.*c', " + QByteArray::number(length) + ", 'a'), printf('%.*c', "
        + QByteArray::number(length / 10) + ", 'b') || 'a')) = 0\");\n";
}

const QByteArray SloppySort = "var a = []; for (var i = 0; i < 60000; ++i) a.push(i);\n"
                              "a.sort(function () { return -1; });\n";

// Whether another connection holds the database's write lock now.
bool writeLockHeld(const BillingServer& s)
{
    const ConnectionPtr probe = Connection::create();
    if (!probe->open(s.server.file(u"ov2004.mdb"_s)))
        return false;
    probe->setBusyTimeout(0);
    const bool began = probe->executeScript(u"BEGIN IMMEDIATE"_s);
    if (began)
        probe->executeScript(u"ROLLBACK"_s);
    probe->close();
    return !began;
}

// The server's own write, as the console's calls make it: a line of the event log.
::testing::AssertionResult serverWrites(const BillingServer& s, const QString& text)
{
    const DispatchResult store = s.console->connection->call(u"OVDatabase"_s);
    if (!store.ok() || !store.value().isObject())
        return ::testing::AssertionFailure() << "no data store";
    const DispatchResult wrote = store.value().asObject()->call(u"WriteLog"_s, {Variant(u"test"_s), Variant(text)});
    if (!wrote.ok())
        return ::testing::AssertionFailure() << wrote.error().description.toStdString();
    return ::testing::AssertionSuccess();
}

// The most memory the process has held at once.
qint64 peakResidentKb(qint64 pid)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Whether the server kept a write for later (the store did not take it in
// time): it says the write "could not be written" and that it is kept, or
// that it is "kept in memory only" where the journal took it neither.
bool keptAnything(BillingServer& s)
{
    const QString said = s.server.output();
    return said.contains(u"could not be written"_s) || said.contains(u"kept in"_s);
}

// A write of one step that would hold the lock for seconds is ended once the
// server's own write has waited for it: the server's line goes in (not kept
// for later), the page answers 500 saying why, and the event log names it.
TEST(PagesInProcessesOverTheWire, AStatementsOneLongStepIsEndedWhenTheServerWaitsToWrite)
{
    BillingServer s;
    writeMarkingPage(s, u"step.asp"_s, "mark('step runs');\n" + longStep(200000) + "Response.Write('finished');");
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks));

    const auto page = ask(s, "/asp/step.asp");
    ASSERT_TRUE(marked(s, u"step runs"_s));
    ASSERT_TRUE(test::runEventsUntil([&] { return writeLockHeld(s); }, PageWaitMs)) << "the page never took the lock";
    ASSERT_TRUE(serverWrites(s, u"the server wrote"_s));
    EXPECT_EQ(s.one(u"SELECT COUNT(*) FROM EventLog WHERE elEvent = 'the server wrote'"_s), u"1"_s);
    EXPECT_FALSE(keptAnything(s)) << "the server's write was kept for later";

    const auto answer = page->reply(PageWaitMs);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 500);
    EXPECT_TRUE(answer->body.contains("write lock")) << answer->body.constData();
    EXPECT_TRUE(marked(s, u"The page /asp/step.asp was ended: it held the database's write lock while the server "
                        "waited to write."_s));
    EXPECT_TRUE(s.server.terminate());
}

// A sort whose comparator says "less" both ways runs far beyond any limit in
// one call of the engine: its worker is ended at the page's time limit, and
// the next page is served by a new worker.
TEST(PagesInProcessesOverTheWire, ASortThatCannotBeCutEndsAtItsTimeLimit)
{
    BillingServer s;
    writeMarkingPage(s, u"sort.asp"_s, SloppySort + "Response.Write('sorted');");
    writeMarkingPage(s, u"next.asp"_s, "Response.Write('next');");
    s.server.setSetting(u"WebHost"_s, u"ScriptTimeoutSeconds"_s, u"1"_s);
    s.server.setSetting(u"WebHost"_s, u"PageWorkers"_s, u"1"_s);
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks));

    const auto answer = RawHttpClient::exchange(s.server.httpPort(), "GET", "/asp/sort.asp");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 500);
    EXPECT_TRUE(answer->body.contains("time-out")) << answer->body.constData();
    const auto next = RawHttpClient::exchange(s.server.httpPort(), "GET", "/asp/next.asp");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->status, 200);
    EXPECT_EQ(next->body, "next");
    EXPECT_TRUE(s.server.terminate());
}

// SIGTERM while a page is in such a step: the page answers 503, the server
// finishes the running session's bill and ends.
TEST(PagesInProcessesOverTheWire, TheStopNeverWaitsOnAPageInAStepThatCannotBeCut)
{
    BillingServer s;
    writeMarkingPage(s, u"sort.asp"_s, "mark('sort runs');\n" + SloppySort + "Response.Write('sorted');");
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks));
    ASSERT_TRUE(s.openShiftAndLogOn());
    s.advanceOneMinute();

    const auto page = ask(s, "/asp/sort.asp");
    ASSERT_TRUE(marked(s, u"sort runs"_s));
    // The stop is bounded at 2 s; the wait here only says when to give up.
    EXPECT_TRUE(s.server.terminate(10000)) << "the server did not end";
    EXPECT_EQ(s.server.exitCode(), 0);
    const auto answer = page->reply(PageWaitMs);
    ASSERT_TRUE(answer) << "the page's client saw the connection closed";
    EXPECT_EQ(answer->status, 503);
    EXPECT_EQ(answer->body, "The server is stopping");
    EXPECT_FALSE(keptAnything(s)) << "the session's bill was not written";
    EXPECT_GE(s.minutesCharged(), 2);
}

// One step that allocates far beyond the page's memory limit takes its
// worker, never the server, that far: the page answers 500.
TEST(PagesInProcessesOverTheWire, AnAllocationOfOneStepGrowsItsWorkerNotTheServer)
{
    BillingServer s;
    writeMarkingPage(s, u"big.asp"_s, "var a = new Uint8Array(256e6).fill(1); Response.Write(a.length);");
    s.server.setSetting(u"WebHost"_s, u"ScriptHeapLimitMB"_s, u"32"_s);
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks));
    const qint64 before = peakResidentKb(s.server.processId());
    ASSERT_GT(before, 0);

    const auto answer = RawHttpClient::exchange(s.server.httpPort(), "GET", "/asp/big.asp");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 500);
    EXPECT_LT(peakResidentKb(s.server.processId()), before + 128 * 1024) << "the server itself grew by the page";
    const auto again = RawHttpClient::exchange(s.server.httpPort(), "GET", "/asp/big.asp");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 500);
    EXPECT_TRUE(s.server.terminate());
}

// A worker that crashes while its page runs: the page answers 500, the event
// log says so, and the server, a station and the other pages go on.
TEST(PagesInProcessesOverTheWire, AWorkersCrashEndsItsOwnPageOnly)
{
    BillingServer s;
    writeMarkingPage(s, u"spin.asp"_s, "mark('spin runs'); var n = 0; while (marks('never') == 0) ++n;");
    writeMarkingPage(s, u"other.asp"_s, "Response.Write('other');");
    s.server.setSetting(u"WebHost"_s, u"PageWorkers"_s, u"2"_s);
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks));
    ASSERT_TRUE(s.openShiftAndLogOn());

    const auto page = ask(s, "/asp/spin.asp");
    ASSERT_TRUE(marked(s, u"spin runs"_s));
    std::vector<std::pair<pid_t, long long>> workers;
    // The two, and the one kept for the console's pages.
    ASSERT_TRUE(test::runEventsUntil([&] { return (workers = pageWorkersOf(s.server.processId())).size() == 3; }, PageWaitMs));
    // The spinning page's worker is the one that goes on using the processor
    // (half a second of it), while the idle one, whatever its start took, uses none.
    constexpr long long SpinTicks = 50;
    pid_t spinning = 0;
    ASSERT_TRUE(test::runEventsUntil([&] {
        for (const auto& [pid, ticks] : pageWorkersOf(s.server.processId()))
            for (const auto& [before, ticksBefore] : workers)
                if (pid == before && ticks - ticksBefore >= SpinTicks)
                    spinning = pid;
        return spinning != 0;
    }, PageWaitMs));
    ASSERT_EQ(::kill(spinning, SIGSEGV), 0);

    const auto answer = page->reply(PageWaitMs);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 500);
    EXPECT_TRUE(answer->body.contains("ended unexpectedly")) << answer->body.constData();
    EXPECT_TRUE(marked(s, u"The page /asp/spin.asp was ended: its worker process ended unexpectedly."_s));
    for (int i = 0; i < 3; ++i) {
        const auto other = RawHttpClient::exchange(s.server.httpPort(), "GET", "/asp/other.asp");
        ASSERT_TRUE(other);
        EXPECT_EQ(other->body, "other");
    }
    const int charged = s.minutesCharged();
    s.advanceOneMinute();
    EXPECT_EQ(s.minutesCharged(), charged + 1);
    EXPECT_TRUE(s.server.running());
    EXPECT_TRUE(s.server.terminate());
}

// A page's own connections never refuse its own maintenance call: they are
// let go for the call and open again on the new file.
TEST(PagesInProcessesOverTheWire, APagesOwnConnectionsNeverBlockItsMaintenanceCall)
{
    BillingServer s;
    writeMarkingPage(s, u"compact.asp"_s, R"js(var db = Orvane.OVDatabase();
        var before = db.cnn.Execute("SELECT COUNT(*) AS n FROM Employees")("n");
        var own = cn.Execute("SELECT COUNT(*) AS n FROM Employees")("n");
        var said = Orvane.CompactRepairDatabase();
        mark("after the compaction");
        Response.Write([said, before, own, db.cnn.Execute("SELECT COUNT(*) AS n FROM Employees")("n"),
                        marks("after the compaction")].join("|"));)js");
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks));
    const QString employees = s.one(u"SELECT COUNT(*) FROM Employees"_s);

    const auto answer = RawHttpClient::exchange(s.server.httpPort(), "GET", "/asp/compact.asp");
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200) << s.server.output().toStdString();
    EXPECT_EQ(QString::fromUtf8(answer->body),
              u"The database was successfully repaired.|%1|%1|%1|1"_s.arg(employees));
    EXPECT_TRUE(s.server.terminate());
}

const QString Repaired = u"The database was successfully repaired."_s;

// The test hooks of the server, asked one thing.
bool hook(const BillingServer& s, const QString& member)
{
    const DispatchResult said = s.hooks->call(member);
    return said.ok() && (said.value().isEmpty() || said.value().asBool());
}

// A page asking for a compaction that is held, under the page time limit
// `limitSeconds` (the default one when empty); null when the server did not start.
std::unique_ptr<RawHttpClient> askHeldCompaction(BillingServer& s, const QString& limitSeconds = {})
{
    writeMarkingPage(s, u"compact.asp"_s, "Response.Write(Orvane.CompactRepairDatabase());");
    if (!limitSeconds.isEmpty())
        s.server.setSetting(u"WebHost"_s, u"ScriptTimeoutSeconds"_s, limitSeconds);
    if (!s.start(0, BillingServer::Time::TestHooks) || !hook(s, u"HoldMaintenanceCopy"_s))
        return nullptr;
    return ask(s, "/asp/compact.asp");
}

// A page's compaction held past a minute (the one real wait of these tests:
// the page's call waits in real time) is waited for within the page's own
// time limit, and the page answers with its outcome.
TEST(PagesInProcessesOverTheWire, APagesCompactionIsWaitedForPastAMinuteWithinItsTimeLimit)
{
    constexpr int PastAMinuteMs = 61000;
    BillingServer s;
    const auto page = askHeldCompaction(s, u"150"_s);
    ASSERT_TRUE(page);
    ASSERT_TRUE(test::runEventsUntil([&] { return hook(s, u"MaintenanceCopyWaiting"_s); }, PageWaitMs));
    EXPECT_FALSE(page->reply(PastAMinuteMs)) << "answered while the copy was held";
    ASSERT_TRUE(hook(s, u"ReleaseMaintenanceCopy"_s));
    const auto answer = page->reply(PageWaitMs);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200) << answer->body.constData();
    EXPECT_EQ(QString::fromUtf8(answer->body), Repaired);
    EXPECT_TRUE(s.server.terminate());
}

// A page ended by its time limit while its compaction is held leaves the
// compaction to finish; the event log says how it ended.
TEST(PagesInProcessesOverTheWire, ACompactionOutlivesItsPagesTimeLimitAndItsOutcomeIsLogged)
{
    BillingServer s;
    const auto page = askHeldCompaction(s, u"1"_s);
    ASSERT_TRUE(page);
    const auto answer = page->reply(PageWaitMs);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 500);
    EXPECT_TRUE(answer->body.contains("time-out")) << answer->body.constData();
    EXPECT_TRUE(hook(s, u"MaintenanceCopyWaiting"_s)) << "the compaction goes on";
    ASSERT_TRUE(hook(s, u"ReleaseMaintenanceCopy"_s));
    EXPECT_TRUE(marked(s, u"The compaction of the database ended: "_s + Repaired));
    EXPECT_FALSE(QFile::exists(s.server.file(u"ov2004Rep.mdb"_s)));
    EXPECT_TRUE(s.server.terminate());
}

// The stop abandons a page's held compaction: the page answers 503, saying
// what became of the database file.
TEST(PagesInProcessesOverTheWire, APagesCompactionAbandonedByTheStopSaysTheFileIsAsItWas)
{
    BillingServer s;
    const auto page = askHeldCompaction(s);
    ASSERT_TRUE(page);
    ASSERT_TRUE(test::runEventsUntil([&] { return hook(s, u"MaintenanceCopyWaiting"_s); }, PageWaitMs));
    ASSERT_TRUE(s.server.terminate());
    const auto answer = page->reply(PageWaitMs);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 503);
    EXPECT_TRUE(answer->body.startsWith("The server is stopping. The compaction of the database ended: "))
        << answer->body.constData();
    EXPECT_TRUE(answer->body.contains("the copy was abandoned and removed, and the database file is as it was"))
        << answer->body.constData();
    EXPECT_FALSE(QFile::exists(s.server.file(u"ov2004Rep.mdb"_s)));
}

// While a page's compaction holds the database file, another page's
// GetConnection of that file is refused at once saying why, and once the
// compaction has answered it opens.
TEST(PagesInProcessesOverTheWire, AnotherPagesGetConnectionOfTheHeldFileIsRefusedAtOnce)
{
    BillingServer s;
    // Not a marking page: that one opens the database file first.
    QDir().mkpath(s.server.file(u"html/asp"_s));
    QFile own(s.server.file(u"html/asp/own.asp"_s));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("<% var said; try { said = 'open ' + Orvane.GetConnection(Server.MapPath('/') + '/../ov2004.mdb')"
              ".Execute('SELECT 1 AS one')('one'); } catch (e) { said = e.description; } Response.Write(said); %>");
    own.close();
    const auto page = askHeldCompaction(s);
    ASSERT_TRUE(page);
    ASSERT_TRUE(test::runEventsUntil([&] { return hook(s, u"MaintenanceCopyWaiting"_s); }, PageWaitMs));
    const auto refused = RawHttpClient::exchange(s.server.httpPort(), "GET", "/asp/own.asp");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 200) << s.server.output().toStdString();
    EXPECT_EQ(refused->body, "The database file is being compacted or restored; open it again once that has answered.");
    ASSERT_TRUE(hook(s, u"ReleaseMaintenanceCopy"_s));
    const auto compacted = page->reply(PageWaitMs);
    ASSERT_TRUE(compacted);
    EXPECT_EQ(QString::fromUtf8(compacted->body), Repaired);
    const auto opened = RawHttpClient::exchange(s.server.httpPort(), "GET", "/asp/own.asp");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->body, "open 1");
    EXPECT_TRUE(s.server.terminate());
}

// A console's maintenance call, its answer.
QString maintenance(const BillingServer& s, const QString& member, const Arguments& args = {})
{
    const DispatchResult said = s.console->connection->call(member, args);
    return said.ok() ? said.value().asString() : u"<error> "_s + said.error().description;
}

// Idle workers keep their connections between pages (the data store's, and
// the marking pages' GetConnection): a compaction and a restore asked of the
// server meanwhile go through, and the pages after each read the file in its
// place.
TEST(PagesInProcessesOverTheWire, ACompactionAndARestoreGoThroughWhileIdleWorkersKeepTheirConnections)
{
    constexpr int Workers = 3;
    BillingServer s;
    // Each page of a round waits for the others, so that every worker has run one.
    for (const char* round : {"first", "second"}) {
        writeMarkingPage(s, QString::fromLatin1(round) + u".asp"_s,
                         QByteArray("var db = Orvane.OVDatabase();\n"
                                    "var n = db.cnn.Execute(\"SELECT COUNT(*) AS n FROM Employees\")(\"n\");\n"
                                    "mark('")
                             + round + "');\nwhile (marks('" + round + "') < " + QByteArray::number(Workers)
                             + ") {}\nResponse.Write(n);");
    }
    s.server.setSetting(u"WebHost"_s, u"PageWorkers"_s, QString::number(Workers));
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks));
    ASSERT_TRUE(QDir(s.server.folder()).mkpath(u"backups"_s));
    const QByteArray employees = s.one(u"SELECT COUNT(*) FROM Employees"_s).toUtf8();
    const auto everyWorkerReads = [&](const QByteArray& target) {
        std::vector<std::unique_ptr<RawHttpClient>> pages;
        for (int i = 0; i < Workers; ++i)
            pages.push_back(ask(s, target));
        for (const auto& page : pages) {
            const auto answer = page->reply(PageWaitMs);
            ASSERT_TRUE(answer);
            EXPECT_EQ(answer->status, 200) << s.server.output().toStdString();
            EXPECT_EQ(answer->body, employees);
        }
    };

    everyWorkerReads("/asp/first.asp");
    EXPECT_EQ(maintenance(s, u"CompactRepairDatabase"_s), Repaired);
    everyWorkerReads("/asp/second.asp");
    EXPECT_EQ(maintenance(s, u"BackupDatabase"_s, {Variant(s.server.file(u"backups"_s))}), Repaired);
    const QStringList made = QDir(s.server.file(u"backups"_s)).entryList({u"ov2004_*.mdb"_s}, QDir::Files);
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(maintenance(s, u"RestoreDatabase"_s, {Variant(s.server.file(u"backups/"_s + made.front()))}), Repaired);
    const auto after = RawHttpClient::exchange(s.server.httpPort(), "GET", "/asp/first.asp");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 200) << s.server.output().toStdString();
    EXPECT_EQ(after->body, employees);
    EXPECT_TRUE(s.server.terminate());
}

// Eleven pages writing all the while beside a billed session: each minute's
// bill is written, none is kept for later.
TEST(PagesInProcessesOverTheWire, TheServersBillWritesGoInBesideElevenWritingPages)
{
    constexpr int Pages = 11;
    constexpr int Minutes = 5;
    BillingServer s;
    // A write that finds the lock taken longer than its wait fails; the page
    // tries again. The pages write until the server has written the bill's
    // minutes: no other writer than the server ends them. Each reads the
    // minutes charged before it says it runs, so before the first one passes.
    writeMarkingPage(s, u"writer.asp"_s, "function attempt(f) { try { f(); return true; } catch (e) { return false; } }\n"
                                  "function charged() { return cn.Execute(\"SELECT bdServiceQuantity AS q FROM "
                                  "BillingDetails WHERE bdServiceType = 1\")(\"q\"); }\n"
                                  "var until = charged() + " + QByteArray::number(Minutes) + ";\n"
                                  "while (!attempt(function () { mark('writer runs'); })) {}\n"
                                  "while (marks('writer runs') < " + QByteArray::number(Pages) + ") {}\n"
                                  "while (charged() < until) attempt(function () {\n" + longStep(20000)
                                       + "});\nResponse.Write('done');");
    s.server.setSetting(u"WebHost"_s, u"PageWorkers"_s, QString::number(Pages));
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks));
    ASSERT_TRUE(s.openShiftAndLogOn());
    const int charged = s.minutesCharged();

    std::vector<std::unique_ptr<RawHttpClient>> pages;
    for (int i = 0; i < Pages; ++i)
        pages.push_back(ask(s, "/asp/writer.asp"));
    ASSERT_TRUE(marked(s, u"writer runs"_s, Pages));
    for (int minute = 0; minute < Minutes; ++minute)
        s.advanceOneMinute();
    EXPECT_EQ(s.minutesCharged(), charged + Minutes) << s.server.output().toStdString();
    EXPECT_FALSE(keptAnything(s)) << "a bill's write was kept for later";

    for (const auto& page : pages) {
        const auto answer = page->reply(PageWaitMs);
        ASSERT_TRUE(answer);
        EXPECT_TRUE(answer->status == 200 || answer->body.contains("write lock")) << answer->body.constData();
    }
    EXPECT_TRUE(s.server.terminate());
}

// An array too large for the channel to the server's objects fails the call
// with a clear error, and the channel serves the next call and page.
TEST(PagesInProcessesOverTheWire, AnArrayTooLargeForTheChannelFailsItsCallOnly)
{
    BillingServer s;
    writeMarkingPage(s, u"large.asp"_s, R"js(var hub = Orvane.Workstations(OVAccessCode);
        var a = []; for (var i = 0; i < 200000; ++i) a.push(i);
        var said;
        try { hub.Item(a); said = 'sent'; } catch (e) { said = e.description; }
        Response.Write(said + '|' + (hub.Count >= 0));)js");
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks));
    for (int i = 0; i < 2; ++i) {
        const auto answer = RawHttpClient::exchange(s.server.httpPort(), "GET", "/asp/large.asp");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->body, "The request is too large to send|true");
    }
    EXPECT_TRUE(s.server.terminate());
}

// Posts whose bodies together pass [WebHost] MaxBodyBytesHeld while they wait
// for a worker: those beyond it answer 413, those within it are served once
// the worker is free, and a station is answered meanwhile.
TEST(PagesInProcessesOverTheWire, TheBodiesHeldAtOnceAreBoundedAcrossTheServer)
{
    constexpr int Posts = 8;
    constexpr int BodyBytes = 1024 * 1024;
    BillingServer s;
    writeMarkingPage(s, u"spin.asp"_s, "mark('spin runs'); while (marks('spin may end') == 0) {} Response.Write('spun');");
    writeMarkingPage(s, u"form.asp"_s, "Response.Write(Request.Form('a').length);");
    s.server.setSetting(u"WebHost"_s, u"PageWorkers"_s, u"1"_s);
    s.server.setSetting(u"WebHost"_s, u"MaxBodyBytesHeld"_s, QString::number(4 * BodyBytes + 1024));
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks));
    ASSERT_TRUE(s.openShiftAndLogOn());

    const auto spin = ask(s, "/asp/spin.asp");
    ASSERT_TRUE(marked(s, u"spin runs"_s));
    const QByteArray body = "a=" + QByteArray(BodyBytes - 2, 'x');
    std::vector<std::unique_ptr<RawHttpClient>> posts;
    for (int i = 0; i < Posts; ++i) {
        posts.push_back(std::make_unique<RawHttpClient>(s.server.httpPort()));
        ASSERT_TRUE(posts.back()->connectToServer());
        posts.back()->send("POST", "/asp/form.asp", "Content-Type: application/x-www-form-urlencoded\r\n", body);
    }
    int refused = 0;
    std::vector<RawHttpClient*> held;
    for (const auto& post : posts) {
        const auto answer = post->reply(2000);
        if (answer && answer->status == 413)
            ++refused;
        else if (!answer)
            held.push_back(post.get());
    }
    EXPECT_EQ(refused, Posts - 4);
    EXPECT_EQ(int(held.size()), 4);
    const int charged = s.minutesCharged();
    s.advanceOneMinute();
    EXPECT_EQ(s.minutesCharged(), charged + 1) << "the station waited for the bodies";

    ASSERT_TRUE(s.server.runSql(u"INSERT INTO EventLog (elWorkstation, elEvent) VALUES ('test', 'spin may end')"_s));
    ASSERT_TRUE(spin->reply(PageWaitMs));
    for (RawHttpClient* post : held) {
        const auto answer = post->reply(PageWaitMs);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->body, QByteArray::number(BodyBytes - 2));
    }
    EXPECT_TRUE(s.server.terminate());
}

// A report that pushes its lines to an array and writes them joined at the
// end, over 100,000 bills under the default memory limit: its worker passes
// the limit with garbage, which the worker's own watchdog collects before the
// server would end it, and the page answers whole.
TEST(PagesInProcessesOverTheWire, AJoinedTableAnswersInItsWorkerUnderTheDefaultLimit)
{
    BillingServer s;
    writeMarkingPage(s, u"joined.asp"_s,
        "var db = Orvane.OVDatabase();\n"
        "var rs = db.CreateRecordset(db.CreateCommand('SELECT bID, bCustomer, bWsName, bTime, bAmount, bPayment "
        "FROM Billing ORDER BY bID'));\n"
        "var lines = ['<table>'];\n"
        "while (!rs.EOF) {\n"
        "  lines.push('<tr><td>' + rs.Fields('bID').Value + '</td><td>' + Server.HTMLEncode(rs.Fields('bCustomer').Value)"
        " + '</td><td>' + Server.HTMLEncode(rs.Fields('bWsName').Value) + '</td><td>' + rs.Fields('bTime').Value.getDate()"
        " + '</td><td>' + rs.Fields('bAmount').Value + '</td><td>' + rs.Fields('bPayment').Value + '</td></tr>');\n"
        "  rs.MoveNext();\n"
        "}\n"
        "lines.push('</table>');\n"
        "Response.Write(lines.join('\\n'));");
    // Far beyond what the page takes on any machine: only its memory is held to a limit here.
    s.server.setSetting(u"WebHost"_s, u"ScriptTimeoutSeconds"_s, u"300"_s);
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks));
    ASSERT_TRUE(s.server.runSql(bench::monthOfBills(100000)));

    const auto answer = ask(s, "/asp/joined.asp")->reply(300000);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200) << answer->body.left(300).constData();
    EXPECT_EQ(answer->body.count("<tr>"), 100000);
    EXPECT_TRUE(answer->body.endsWith("</table>"));
    EXPECT_TRUE(s.server.terminate());
}

} // namespace
} // namespace ov
