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
#include "bench/BlockingStation.h"
#include "tests/e2e/BillingServer.h"
#include "tests/support/RawHttpClient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace ov;
using namespace Qt::StringLiterals;
using test::BillingServer;
using test::RawHttpClient;

constexpr int Samples = 20;
constexpr int DefaultUserCode = 17;
constexpr int SettingsCode = 35;
constexpr int ReportWaitMs = 300000;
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
};

// The round trip on a plain blocking socket of its own (as a station's
// program writes), the logon through the billing client.
Figures measureStation(BillingServer& s, bench::BlockingStation& station)
{
    std::vector<double> trips, logons;
    const QByteArray ask = bench::BlockingStation::wire(u"18|"_s);
    const DispatchPtr ws = s.console->hub->get(u"Item"_s, {Variant(test::ClientName)}).value().asObject();
    for (int i = 0; i < Samples; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (station.ask(ask, DefaultUserCode))
            trips.push_back(elapsedMs(timer));
        timer.start();
        if (s.logOn(*s.client))
            logons.push_back(elapsedMs(timer));
        ws->call(u"logoffUser"_s);
    }
    const auto worst = [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); };
    return {median(trips), median(logons), worst(trips), worst(logons)};
}

// `pages` pages `page` of round `round` running while the station is measured.
Figures besidePages(BillingServer& s, bench::BlockingStation& station, int pages, int round,
                    const QByteArray& page = "long.asp")
{
    std::vector<std::unique_ptr<RawHttpClient>> clients;
    for (int i = 0; i < pages; ++i) {
        clients.push_back(std::make_unique<RawHttpClient>(s.server.httpPort()));
        clients.back()->connectToServer();
        clients.back()->send("GET", "/asp/" + page + "?round=" + QByteArray::number(round));
    }
    const QString started = u"SELECT COUNT(*) FROM EventLog WHERE elEvent = 'runs %1'"_s.arg(round);
    test::runEventsUntil([&] { return s.one(started).toInt() >= pages; }, RawHttpClient::WaitMs);
    const Figures figures = measureStation(s, station);
    s.server.runSql(u"INSERT INTO EventLog (elWorkstation, elEvent) VALUES ('bench', 'ends %1')"_s.arg(round));
    for (const auto& client : clients)
        client->reply(ReportWaitMs);
    return figures;
}

void StationBesideLongPages(benchmark::State& state)
{
    BillingServer s;
    writePage(s, u"long.asp"_s, LongPage);
    writePage(s, u"writing.asp"_s, WritingPage);
    if (!s.start(0, BillingServer::Time::TestHooks, RichAnn) || !s.openShift() || !s.connect(s.client, test::ClientName)) {
        state.SkipWithError("the server did not start");
        return;
    }
    bench::BlockingStation station(s.server.tcpPort());
    if (!station.connected()
        || !station.ask(bench::BlockingStation::wire(u"5|BENCH|BENCH-PC|127.0.0.1|Linux|"_s), SettingsCode)) {
        state.SkipWithError("the station did not register");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        const Figures idle = besidePages(s, station, 0, ++round);
        std::printf("%-22s round trip 18 -> 17 %8.2f ms   logon %8.2f ms\n", "idle (anchor)", idle.roundTripMs,
                    idle.logonMs);
        state.counters["idle_round_trip_ms"] = idle.roundTripMs;
        state.counters["idle_logon_ms"] = idle.logonMs;
        for (const int pages : {1, 4}) {
            const Figures busy = besidePages(s, station, pages, ++round);
            std::printf("%d long page(s) running  round trip 18 -> 17 %8.2f ms   logon %8.2f ms"
                        "   (+%.2f ms, +%.2f ms over idle; aim: a few ms)\n",
                        pages, busy.roundTripMs, busy.logonMs, busy.roundTripMs - idle.roundTripMs,
                        busy.logonMs - idle.logonMs);
            state.counters["pages_" + std::to_string(pages) + "_round_trip_ms"] = busy.roundTripMs;
            state.counters["pages_" + std::to_string(pages) + "_logon_ms"] = busy.logonMs;
        }
        const Figures writing = besidePages(s, station, 1, ++round, "writing.asp");
        std::printf("a page writing nonstop  round trip 18 -> 17 %8.2f ms   logon %8.2f ms   worst %8.2f ms, %8.2f ms"
                    "   (idle worst %.2f ms, %.2f ms; aim: worst under 250 ms and 1000 ms)\n",
                    writing.roundTripMs, writing.logonMs, writing.worstRoundTripMs, writing.worstLogonMs,
                    idle.worstRoundTripMs, idle.worstLogonMs);
        state.counters["writing_round_trip_ms"] = writing.roundTripMs;
        state.counters["writing_worst_round_trip_ms"] = writing.worstRoundTripMs;
        state.counters["writing_worst_logon_ms"] = writing.worstLogonMs;
        std::fflush(stdout);
    }
    s.server.terminate();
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
