// Pages beside the server's loop, on the real server over loopback. First a
// station's round trip (18, answered by 17) and a customer's logon while 0, 1
// and 4 long pages run, each figure beside the idle one of the same run (aim:
// within a few milliseconds of idle). Then a report page reading every bill
// through a recordset of the data store, over 20,000 and 100,000 bills, beside
// the same query and the same reads run on bare SQLite over the same file in
// the same run (aim: within 3 times). Last the same station figures, median
// and worst, while a page writes without pause, each of its statements
// holding the database's write lock as long as a page's statement may (aim: a
// round trip under 250 ms, a logon, which writes its bill, within 1 s, at worst).
// Then the same station figures under three more loads: pages passing a
// 200 KB text into the hub's members without pause, slow readers of a large
// answer, and slow pages holding every worker while the console's page is
// asked (its answer time printed beside them). With OV_TODAY_SERVER naming
// the server built before pages left the process, each of these loads is run
// on that server too, in turns, and printed beside.
#include "bench/BlockingStation.h"
#include "bench/SlowReader.h"
#include "tests/e2e/BillingServer.h"
#include "tests/support/RawHttpClient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace ov;
using namespace Qt::StringLiterals;
using test::BillingServer;
using test::RawHttpClient;

constexpr int Samples = 20;
constexpr int Workers = 4; // the server's default
constexpr int SlowReaders = 64;
constexpr int HeldPages = 16;
constexpr int DefaultUserCode = 17;
constexpr int SettingsCode = 35;
constexpr int ReportWaitMs = 300000;
constexpr int ConsoleWaitMs = 2000;
const QString RichAnn = u"UPDATE Customers SET cTotalPayment = 1000000000 WHERE cID = 'ann';"_s;

void writePage(const BillingServer& s, const QString& name, const QByteArray& script)
{
    QDir().mkpath(s.server.file(u"html/asp"_s));
    QFile file(s.server.file(u"html/asp/"_s + name));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write("<% " + script + " %>");
}

// Runs until the bench lets its round go, working all the while.
const QByteArray LongPage = R"js(var cn = Orvane.GetConnection(Server.MapPath("/") + "/../ov2004.mdb");
var round = Request("round");
function count(text) { return cn.Execute("SELECT COUNT(*) AS n FROM EventLog WHERE elEvent = '" + text + "'")("n"); }
cn.Execute("INSERT INTO EventLog (elWorkstation, elEvent) VALUES ('page', 'runs " + round + "')");
var spins = 0;
while (count("ends " + round) == 0)
    for (var i = 0; i < 100000; ++i) spins += i % 7;
Response.Write(spins > 0); )js";

// Writes until the bench lets its round go: every statement as long as the
// bound lets it hold the write lock, then stopped and undone; a row of its
// own between them.
const QByteArray WritingPage = R"js(var cn = Orvane.GetConnection(Server.MapPath("/") + "/../ov2004.mdb");
var round = Request("round");
function count(text) { return cn.Execute("SELECT COUNT(*) AS n FROM EventLog WHERE elEvent = '" + text + "'")("n"); }
cn.Execute("INSERT INTO EventLog (elWorkstation, elEvent) VALUES ('page', 'runs " + round + "')");
var undone = 0;
while (count("ends " + round) == 0) {
    try {
        cn.Execute("INSERT INTO EventLog (elWorkstation, elEvent) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                   + "SELECT i + 1 FROM n) SELECT 'page', 'filler' FROM n");
    } catch (e) { ++undone; }
    cn.Execute("INSERT INTO EventLog (elWorkstation, elEvent) VALUES ('page', 'between')");
}
Response.Write(undone); )js";

// Passes a 200,000-character text into the hub until the bench lets its
// round go: as a customer's id to CustomerPayment, and in a new station's
// name to Add (refused).
const QByteArray HubTextPage = R"js(var cn = Orvane.GetConnection(Server.MapPath("/") + "/../ov2004.mdb");
var round = Request("round");
function count(text) { return cn.Execute("SELECT COUNT(*) AS n FROM EventLog WHERE elEvent = '" + text + "'")("n"); }
cn.Execute("INSERT INTO EventLog (elWorkstation, elEvent) VALUES ('page', 'runs " + round + "')");
var hub = Orvane.Workstations(OVAccessCode);
var id = new Array(200001).join('x');
var calls = 0;
while (count("ends " + round) == 0) {
    var e = ref();
    hub.CustomerPayment(id, 1, e);
    try { hub.Add(900 + calls % 50, 'PC' + id, 0); } catch (x) {}
    ++calls;
}
Response.Write(calls); )js";

constexpr int LargeAnswerMiB = 30;

// 30 MiB, marked before it is written.
const QByteArray LargePage = R"js(var cn = Orvane.GetConnection(Server.MapPath("/") + "/../ov2004.mdb");
cn.Execute("INSERT INTO EventLog (elWorkstation, elEvent) VALUES ('page', 'runs " + Request("round") + "')");
var block = '0123456789abcdef'; while (block.length < 1048576) block += block;
for (var i = 0; i < )js" + QByteArray::number(LargeAnswerMiB) + R"js(; ++i) Response.Write(block); )js";

const QByteArray ReportPage = R"js(var db = Orvane.OVDatabase();
var rs = db.CreateRecordset(db.CreateCommand("SELECT bID, bAmount, bPayment, bTime FROM Billing ORDER BY bID"));
var count = 0, billed = 0, paid = 0, late = 0;
while (!rs.EOF) {
    ++count;
    billed += Math.round(rs.Fields("bAmount").Value * 10000);
    paid += Math.round(rs.Fields("bPayment").Value * 10000);
    if (rs.Fields("bTime").Value.getHours() >= 5) ++late;
    rs.MoveNext();
}
Response.Write(count + "|" + billed + "|" + paid + "|" + late); )js";

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double elapsedMs(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Figures {
    double roundTripMs = 0;
    double logonMs = 0;
    double worstRoundTripMs = 0;
    double worstLogonMs = 0;
    double consolePageMs = 0; // median of those answered; only when asked for
    int consoleAnswered = 0;  // the console's pages answered within ConsoleWaitMs
    int answered = 0;         // the load's requests answered whole, 200
};

// What runs beside the station: `clients` requests of `page`, of which
// `running` have marked that they run before the station is measured; slow
// readers read nothing meanwhile; the console's page is asked beside each
// sample when `console` says so.
struct Load {
    QByteArray page = "long.asp";
    int clients = 0;
    int running = 0;
    bool slowReaders = false;
    bool console = false;
};

// One server with its station, as each case finds it.
struct Side {
    const char* label;
    BillingServer s;
    std::unique_ptr<bench::BlockingStation> station;
    int round = 0;

    Side(const char* name, const QString& program) : label(name), s(program) {}
};

// The round trip on a plain blocking socket of its own (as a station's
// program writes), the logon through the billing client. The console's page
// is awaited ConsoleWaitMs at most: on a server that keeps the console no
// share of its workers it waits until the load ends.
Figures measureStation(Side& side, bool console)
{
    BillingServer& s = side.s;
    std::vector<double> trips, logons, consolePages;
    const QByteArray ask = bench::BlockingStation::wire(u"18|"_s);
    // The console's own call may fail under a load that holds the server's
    // loop past its wait: the logons are then not measured, and say so (0).
    const DispatchResult item = s.console->hub->get(u"Item"_s, {Variant(test::ClientName)});
    const DispatchPtr ws = item.ok() && item.value().isObject() ? item.value().asObject() : nullptr;
    if (!ws)
        std::printf("  (%s: the console's call to the hub failed, no logon measured)\n", side.label);
    for (int i = 0; i < Samples; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (side.station->ask(ask, DefaultUserCode))
            trips.push_back(elapsedMs(timer));
        timer.start();
        if (ws && s.logOn(*s.client))
            logons.push_back(elapsedMs(timer));
        if (ws)
            ws->call(u"logoffUser"_s);
        if (!console)
            continue;
        timer.start();
        RawHttpClient client(s.server.httpPort());
        client.connectToServer();
        client.send("GET", "/ovm/plain.asp");
        const auto answer = client.reply(ConsoleWaitMs);
        if (answer && answer->status == 200)
            consolePages.push_back(elapsedMs(timer));
    }
    const auto worst = [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); };
    return {median(trips),       median(logons), worst(trips), worst(logons), median(consolePages),
            int(consolePages.size())};
}

// The load running on the side's server while its station is measured.
Figures beside(Side& side, const Load& load)
{
    BillingServer& s = side.s;
    const int round = ++side.round;
    const QByteArray target = "/asp/" + load.page + "?round=" + QByteArray::number(round);
    std::vector<std::unique_ptr<RawHttpClient>> clients;
    std::vector<std::unique_ptr<bench::SlowReader>> readers;
    for (int i = 0; i < load.clients; ++i) {
        if (load.slowReaders) {
            readers.push_back(std::make_unique<bench::SlowReader>(s.server.httpPort(), target));
            continue;
        }
        clients.push_back(std::make_unique<RawHttpClient>(s.server.httpPort()));
        clients.back()->connectToServer();
        clients.back()->send("GET", target);
    }
    const QString started = u"SELECT COUNT(*) FROM EventLog WHERE elEvent = 'runs %1'"_s.arg(round);
    test::runEventsUntil([&] { return s.one(started).toInt() >= load.running; }, RawHttpClient::WaitMs);
    Figures figures = measureStation(side, load.console);
    s.server.runSql(u"INSERT INTO EventLog (elWorkstation, elEvent) VALUES ('bench', 'ends %1')"_s.arg(round));
    for (const auto& client : clients) {
        const auto answer = client->reply(ReportWaitMs);
        figures.answered += answer && answer->status == 200 ? 1 : 0;
    }
    for (const auto& reader : readers)
        figures.answered += reader->drain(qint64(LargeAnswerMiB) << 20) >= (qint64(LargeAnswerMiB) << 20) ? 1 : 0;
    return figures;
}

// The server with its pages and settings, started, its shift open, its
// billing client and its station connected.
bool prepare(Side& side)
{
    BillingServer& s = side.s;
    writePage(s, u"long.asp"_s, LongPage);
    writePage(s, u"writing.asp"_s, WritingPage);
    writePage(s, u"hubtext.asp"_s, HubTextPage);
    writePage(s, u"large.asp"_s, LargePage);
    QDir().mkpath(s.server.file(u"html/ovm"_s));
    QFile console(s.server.file(u"html/ovm/plain.asp"_s));
    if (console.open(QIODevice::WriteOnly | QIODevice::Truncate))
        console.write("<% Response.Write('plain'); %>");
    console.close();
    s.server.setSetting(u"WebHost"_s, u"PageWorkers"_s, QString::number(Workers));
    if (!s.start(0, BillingServer::Time::TestHooks, RichAnn) || !s.openShift() || !s.connect(s.client, test::ClientName))
        return false;
    side.station = std::make_unique<bench::BlockingStation>(s.server.tcpPort());
    return side.station->connected()
        && side.station->ask(bench::BlockingStation::wire(u"5|BENCH|BENCH-PC|127.0.0.1|Linux|"_s), SettingsCode);
}

// A case of the run: its load, and the idle case whose figures stand beside it.
struct Case {
    std::string name;
    Load load;
    int anchor = -1; // index of the idle case; -1: the case is an anchor itself
    std::string counter;
};

std::vector<Case> cases()
{
    return {
        {"idle (anchor)", {}, -1, "idle"},
        {"1 long page running", {"long.asp", 1, 1}, 0, "pages_1"},
        {"4 long pages running", {"long.asp", 4, 4}, 0, "pages_4"},
        {"a page writing nonstop", {"writing.asp", 1, 1}, 0, "writing"},
        {"idle again (anchor)", {}, -1, "idle_again"},
        {std::to_string(Workers) + " pages passing 200 KB into the hub", {"hubtext.asp", Workers, Workers}, 4,
         "hub_text"},
        {std::to_string(SlowReaders) + " readers of " + std::to_string(LargeAnswerMiB) + " MiB reading nothing",
         {"large.asp", SlowReaders, Workers, true}, 4, "slow_readers"},
        {"idle, console page asked (anchor)", {"long.asp", 0, 0, false, true}, -1, "idle_console"},
        {std::to_string(HeldPages) + " slow pages, every worker held", {"long.asp", HeldPages, Workers, false, true}, 7,
         "held"},
    };
}

void printFigures(const char* label, const Figures& busy, const Figures* idle, const Load& load)
{
    std::printf("  %-14s round trip %8.2f ms (max %8.2f)  logon %8.2f ms (max %8.2f)", label, busy.roundTripMs,
                busy.worstRoundTripMs, busy.logonMs, busy.worstLogonMs);
    if (idle)
        std::printf("  beside idle %.2f (max %.2f), %.2f (max %.2f)", idle->roundTripMs, idle->worstRoundTripMs,
                    idle->logonMs, idle->worstLogonMs);
    if (load.clients > 0)
        std::printf("  %d of %d answered whole", busy.answered, load.clients);
    if (load.console)
        std::printf("  /ovm/ page %.2f ms, %d of %d answered within %d s", busy.consolePageMs, busy.consoleAnswered,
                    Samples, ConsoleWaitMs / 1000);
    std::printf("\n");
}

// Each case on this build's server and, when OV_TODAY_SERVER names the build
// before the pool, on that server too in the same run, the two taking turns
// at going first; each line beside the idle figures of its own server.
void StationBesideLongPages(benchmark::State& state)
{
    std::vector<std::unique_ptr<Side>> sides;
    sides.push_back(std::make_unique<Side>("this build", QStringLiteral(OV_SERVER_PROGRAM)));
    const QString today = qEnvironmentVariable("OV_TODAY_SERVER");
    if (!today.isEmpty())
        sides.push_back(std::make_unique<Side>("threads' build", today));
    for (const auto& side : sides) {
        if (!prepare(*side)) {
            state.SkipWithError((std::string(side->label) + ": the server or its station did not start").c_str());
            return;
        }
    }
    if (today.isEmpty())
        std::printf("(OV_TODAY_SERVER names no build before the pool: this build's figures only)\n");
    std::printf("station round trip 18 -> 17 and logon, median and max of %d; aims: a few ms over idle; "
                "writing: worst under 250 ms and 1000 ms\n",
                Samples);
    const std::vector<Case> all = cases();
    for (auto _ : state) {
        std::vector<std::vector<Figures>> figures(sides.size(), std::vector<Figures>(all.size()));
        for (std::size_t c = 0; c < all.size(); ++c) {
            for (std::size_t turn = 0; turn < sides.size(); ++turn) {
                const std::size_t i = (turn + c) % sides.size();
                figures[i][c] = beside(*sides[i], all[c].load);
            }
            std::printf("%s\n", all[c].name.c_str());
            for (std::size_t i = 0; i < sides.size(); ++i)
                printFigures(sides[i]->label, figures[i][c], all[c].anchor < 0 ? nullptr : &figures[i][all[c].anchor],
                             all[c].load);
            std::fflush(stdout);
            for (std::size_t i = 0; i < sides.size(); ++i) {
                const std::string prefix = (i == 0 ? "" : "threads_") + all[c].counter;
                state.counters[prefix + "_round_trip_ms"] = figures[i][c].roundTripMs;
                state.counters[prefix + "_worst_round_trip_ms"] = figures[i][c].worstRoundTripMs;
                if (all[c].load.console)
                    state.counters[prefix + "_console_page_ms"] = figures[i][c].consolePageMs;
            }
        }
    }
    for (const auto& side : sides)
        side->s.server.terminate();
}

// The report's query and reads on bare SQLite: the anchor.
double bareSqliteMs(const QString& file, QString& result)
{
    sqlite3* db = nullptr;
    QElapsedTimer timer;
    timer.start();
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT bID, bAmount, bPayment, bTime FROM Billing ORDER BY bID", -1, &statement, nullptr);
    qint64 count = 0, billed = 0, paid = 0, late = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++count;
        billed += sqlite3_column_int64(statement, 1);
        paid += sqlite3_column_int64(statement, 2);
        const QString time = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 3)));
        if (time.mid(11, 2).toInt() >= 5)
            ++late;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    const double ms = elapsedMs(timer);
    result = u"%1|%2|%3|%4"_s.arg(count).arg(billed).arg(paid).arg(late);
    return ms;
}

void ReportBesideBareSqlite(benchmark::State& state)
{
    const auto bills = state.range(0);
    BillingServer s;
    writePage(s, u"report.asp"_s, ReportPage);
    const QString rows = uR"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
        INSERT INTO Billing (bCustomer, bWsName, bTime, bAmount, bPayment, bOpen, bIsBill, bShift)
        SELECT 'ann', 'PC1', '2026-03-04 05:06:07', (i % 997) * 125 + 5, (i % 13) * 10000, 0, -1, 1 FROM n;)"_s.arg(bills);
    // The figure is the point, whatever it is: no limit cuts the page short.
    s.server.setSetting(u"WebHost"_s, u"ScriptTimeoutSeconds"_s, QString::number(ReportWaitMs / 1000));
    if (!s.start(0, BillingServer::Time::TestHooks, rows)) {
        state.SkipWithError("the server did not start");
        return;
    }
    for (auto _ : state) {
        QString bare;
        const double bareMs = bareSqliteMs(s.server.file(u"ov2004.mdb"_s), bare);
        QElapsedTimer timer;
        timer.start();
        RawHttpClient client(s.server.httpPort());
        client.connectToServer();
        client.send("GET", "/asp/report.asp");
        const auto answer = client.reply(ReportWaitMs);
        const double pageMs = elapsedMs(timer);
        const bool same = answer && answer->status == 200 && QString::fromUtf8(answer->body) == bare;
        std::printf("report over %6lld bills   page %9.1f ms   bare SQLite %7.1f ms   %6.1f times%s   (aim: within 3 times)\n",
                    static_cast<long long>(bills), pageMs, bareMs, bareMs > 0 ? pageMs / bareMs : 0.0,
                    same ? "" : "   THE PAGE'S TOTAL DIFFERS");
        std::fflush(stdout);
        state.counters["page_ms"] = pageMs;
        state.counters["bare_sqlite_ms"] = bareMs;
        if (!same)
            state.SkipWithError("the page's total differs from the bare query's");
    }
    s.server.terminate();
}

BENCHMARK(StationBesideLongPages)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ReportBesideBareSqlite)->Arg(20000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
