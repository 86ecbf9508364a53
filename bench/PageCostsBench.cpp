// What a page costs around its script and its SQL, on the real server over
// loopback, each figure beside its anchor measured in the same run and each
// the median of its repetitions:
//   - a Date's local getters (getFullYear, getMonth, getDate, getHours) beside
//     its UTC getters, timed inside the page (aim: within 2 times);
//   - 1,000 one-row statements in a page, timed inside it, beside Python's
//     sqlite3 running them without its statement cache over the same file
//     (aim: within 10 times);
//   - the first use of the data store, and of GetConnection, in a page beside
//     the page without it (aim: at most 0.5 ms more);
//   - the month's report per day over 100,000 bills, written as
//     docs/console-pages.md shows, beside the same report as a C loop over the
//     same rows on bare SQLite (aim: within 3 times), and its pages a second at
//     1, 4 and 16 connections; beside them the report's own script over the
//     same rows in the engine's arrays, no data object in its loop (what the
//     script engine alone takes for it).
//   - the server's own resident size after bursts of large answers (30 MiB
//     pages, read at once and by clients that wait before they read) beside
//     its size after as many empty pages, before any large one (the anchor;
//     aim: within 10 MB), and its peak over the anchor.
// The server runs in the machine's zone with TZ unset, as a service starts it
// (the benchmark unsets its own).
// OV_BENCH_SERVER names another build of the server to measure in its place
// (an earlier one, for the figures before a change).
#include "bench/MonthOfBills.h"
#include "bench/PagesPerSecond.h"
#include "bench/ProcessStatus.h"
#include "bench/PythonStatementLoop.h"
#include "tests/support/RawHttpClient.h"
#include "tests/support/ServerUnderTest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ov;
using namespace Qt::StringLiterals;
using test::RawHttpClient;
using test::ServerUnderTest;

constexpr int Repetitions = 5;
constexpr int PagesPerFigure = 40;
// The report's pages a second: this many pages on each connection, so that
// every count is measured over the same number of rounds (one round on four
// connections is the slowest of four pages started at once, not a rate).
constexpr int ReportRounds = 4;
constexpr int Bills = 100000;
constexpr int Statements = 1000;
// Each getter is called this many times by each loop.
constexpr int DateCalls = 50000;
constexpr int ReportWaitMs = 600000;

// A loop over DateCalls instants a minute apart (over a summer-time change
// in many zones), four getters each; the page writes its loop's time.
QByteArray datesPage(const char* getter)
{
    const QByteArray g(getter);
    return "var d = new Date(2026, 2, 28), base = d.getTime(), n = 0, t0 = Date.now();"
           "for (var i = 0; i < " + QByteArray::number(DateCalls) + "; ++i) { d.setTime(base + i * 60000);"
           " n += d.get" + g + "FullYear() + d.get" + g + "Month() + d.get" + g + "Date() + d.get" + g + "Hours(); }"
           "Response.Write((Date.now() - t0) + ' ' + n);";
}

QByteArray statementsPage()
{
    return "var cnn = Orvane.OVDatabase().cnn, n = 0, t0 = Date.now();"
           "for (var i = 0; i < " + QByteArray::number(Statements) + "; ++i) n += cnn.Execute('SELECT 1 AS one')('one');"
           "Response.Write((Date.now() - t0) + ' ' + n);";
}

// The report as docs/console-pages.md writes one: a recordset walked forward,
// its fields read as rs("x"), the day from the Date's local getters.
const QByteArray ReportSql = "SELECT bTime, bAmount, bPayment FROM Billing WHERE bIsBill = -1 ORDER BY bID";
QByteArray reportPage()
{
    return "var db = Orvane.OVDatabase();"
           "var rs = db.cnn.Execute(\"" + ReportSql + "\");"
           "var days = {}, order = [];"
           "for (; !rs.EOF; rs.MoveNext()) {"
           "  var t = rs(\"bTime\"); var key = t.getFullYear() + '-' + (t.getMonth() + 1) + '-' + t.getDate();"
           "  var s = days[key]; if (!s) { s = days[key] = [0, 0, 0]; order.push(key); }"
           "  ++s[0]; s[1] += Math.round(rs(\"bAmount\") * 10000); s[2] += Math.round(rs(\"bPayment\") * 10000);"
           "}"
           "order.sort(); for (var k = 0; k < order.length; ++k) Response.Write(order[k] + ' ' + days[order[k]].join(' ') + '\\n');";
}

// The report's own script with no data object in its loop: the same rows
// read into the engine's arrays first (not timed), then the same key and
// sums over them, a new Date per row as the recordset hands out. What the
// engine alone takes for the report, timed inside the page.
QByteArray scriptAlonePage()
{
    return "var rs = Orvane.OVDatabase().cnn.Execute(\"" + ReportSql + "\");"
           "var times = [], amounts = [], payments = [];"
           "for (; !rs.EOF; rs.MoveNext()) { times.push(rs(\"bTime\").getTime()); amounts.push(rs(\"bAmount\"));"
           " payments.push(rs(\"bPayment\")); }"
           "var t0 = Date.now(), days = {}, order = [];"
           "for (var i = 0; i < times.length; ++i) {"
           "  var t = new Date(times[i]); var key = t.getFullYear() + '-' + (t.getMonth() + 1) + '-' + t.getDate();"
           "  var s = days[key]; if (!s) { s = days[key] = [0, 0, 0]; order.push(key); }"
           "  ++s[0]; s[1] += Math.round(amounts[i] * 10000); s[2] += Math.round(payments[i] * 10000);"
           "}"
           "order.sort(); Response.Write((Date.now() - t0) + ' ' + order.length);";
}

// The same report on bare SQLite: the stored text is the local time.
std::string reportInC(const QString& file)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_prepare_v2(db, ReportSql.constData(), -1, &statement, nullptr);
    std::map<std::string, std::array<long long, 3>> days;
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
        const std::string time = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        const std::string key = time.substr(0, 4) + '-' + std::to_string(std::stoi(time.substr(5, 2))) + '-'
            + std::to_string(std::stoi(time.substr(8, 2)));
        auto& s = days[key];
        ++s[0];
        s[1] += sqlite3_column_int64(statement, 1);
        s[2] += sqlite3_column_int64(statement, 2);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    std::string out;
    for (const auto& [key, s] : days)
        out += key + ' ' + std::to_string(s[0]) + ' ' + std::to_string(s[1]) + ' ' + std::to_string(s[2]) + '\n';
    return out;
}

double median(std::vector<double> samples)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

struct Answer {
    double ms = 0;
    QByteArray body;
    bool ok = false;
};

Answer fetch(const ServerUnderTest& server, const QByteArray& page)
{
    QElapsedTimer timer;
    timer.start();
    RawHttpClient client(server.httpPort());
    client.connectToServer();
    client.send("GET", "/asp/" + page + ".asp");
    const auto reply = client.reply(ReportWaitMs);
    Answer answer;
    answer.ms = double(timer.nsecsElapsed()) / 1e6;
    answer.ok = reply && reply->status == 200;
    if (reply)
        answer.body = reply->body;
    return answer;
}

// The time a page measured of itself (the first number it writes).
double ownMs(const ServerUnderTest& server, const QByteArray& page)
{
    const Answer answer = fetch(server, page);
    return answer.ok ? answer.body.split(' ').value(0).toDouble() : -1;
}

std::unique_ptr<ServerUnderTest> startServer()
{
    const QString other = qEnvironmentVariable("OV_BENCH_SERVER");
    auto server = std::make_unique<ServerUnderTest>(other.isEmpty() ? QStringLiteral(OV_SERVER_PROGRAM) : other);
    const std::vector<std::pair<QByteArray, QByteArray>> pages{
        {"empty", "Response.Write('ok');"},
        {"store", "Response.Write(Orvane.OVDatabase().cnn.Execute('SELECT 1 AS one')('one'));"},
        {"own", "Response.Write(Orvane.GetConnection(Server.MapPath('/') + '/../ov2004.mdb')"
                ".Execute('SELECT 1 AS one')('one'));"},
        {"local_dates", datesPage("")},
        {"utc_dates", datesPage("UTC")},
        {"statements", statementsPage()},
        {"report", reportPage()},
        {"script_alone", scriptAlonePage()},
    };
    QDir().mkpath(server->file(u"html/asp"_s));
    for (const auto& [name, script] : pages) {
        QFile file(server->file(u"html/asp/%1.asp"_s.arg(QString::fromLatin1(name))));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write("<% " + script + " %>");
    }
    server->setSetting(u"WebHost"_s, u"ScriptTimeoutSeconds"_s, QString::number(ReportWaitMs / 1000));
    if (!server->start() || !server->terminate())
        return nullptr;
    server->runSql(bench::monthOfBills(Bills));
    if (!server->start())
        return nullptr;
    return server;
}

void PageCosts(benchmark::State& state)
{
    qunsetenv("TZ");
    std::unique_ptr<ServerUnderTest> server = startServer();
    if (!server) {
        state.SkipWithError("the server did not start");
        return;
    }
    const QString file = server->file(u"ov2004.mdb"_s);
    for (auto _ : state) {
        // Warm: each page compiled once.
        for (const char* page : {"empty", "store", "own", "local_dates", "utc_dates", "statements", "report", "script_alone"})
            fetch(*server, page);

        std::vector<double> local, utc, statements, python, empty, store, own, report, cLoop, scriptAlone;
        bool same = true;
        for (int round = 0; round < Repetitions; ++round) {
            local.push_back(ownMs(*server, "local_dates"));
            utc.push_back(ownMs(*server, "utc_dates"));
            statements.push_back(ownMs(*server, "statements"));
            python.push_back(bench::pythonStatementLoopMs(file, Statements));
            for (int i = 0; i < PagesPerFigure / Repetitions; ++i) {
                empty.push_back(fetch(*server, "empty").ms);
                store.push_back(fetch(*server, "store").ms);
                own.push_back(fetch(*server, "own").ms);
            }
            QElapsedTimer timer;
            timer.start();
            const std::string expected = reportInC(file);
            cLoop.push_back(double(timer.nsecsElapsed()) / 1e6);
            const Answer answer = fetch(*server, "report");
            report.push_back(answer.ms);
            same = same && answer.ok && answer.body.toStdString() == expected;
            scriptAlone.push_back(ownMs(*server, "script_alone"));
        }
        const double calls = 4.0 * DateCalls;
        const double localUs = median(local) * 1000 / calls, utcUs = median(utc) * 1000 / calls;
        std::printf("local getters    %8.3f us a call    UTC getters %8.3f us   (%5.1f times; aim 2)\n", localUs, utcUs,
                    utcUs > 0 ? localUs / utcUs : 0.0);
        std::printf("%d statements %8.1f ms in the page  Python's loop %6.1f ms   (%5.1f times; aim 10)\n", Statements,
                    median(statements), median(python), median(python) > 0 ? median(statements) / median(python) : 0.0);
        std::printf("first use        data store %+6.2f ms  GetConnection %+6.2f ms beside the empty page's %.2f ms"
                    "   (aim: at most +0.5)\n",
                    median(store) - median(empty), median(own) - median(empty), median(empty));
        std::printf("report per day   page %8.1f ms   C loop %6.1f ms   (%5.1f times; aim 3)%s\n", median(report),
                    median(cLoop), median(report) / median(cLoop), same ? "" : "   THE ANSWERS DIFFER");
        std::printf("                 its script alone over the engine's arrays %6.1f ms   (%5.1f times the C loop)\n",
                    median(scriptAlone), median(scriptAlone) / median(cLoop));
        for (const int connections : {1, 4, 16}) {
            std::vector<double> emptyRate, reportRate;
            for (int round = 0; round < 3; ++round) {
                emptyRate.push_back(bench::pagesPerSecond(server->httpPort(), "/asp/empty.asp", connections, PagesPerFigure, ReportWaitMs));
                reportRate.push_back(bench::pagesPerSecond(server->httpPort(), "/asp/report.asp", connections,
                                                            ReportRounds * connections, ReportWaitMs));
            }
            std::printf("%2d connections   empty page %7.1f p/s   report per day %5.2f p/s\n", connections,
                        median(emptyRate), median(reportRate));
            state.counters["empty_pps_" + std::to_string(connections)] = median(emptyRate);
            state.counters["report_pps_" + std::to_string(connections)] = median(reportRate);
        }
        std::fflush(stdout);
        state.counters["local_over_utc"] = localUs / utcUs;
        state.counters["statements_over_python"] = median(statements) / median(python);
        state.counters["store_first_use_ms"] = median(store) - median(empty);
        state.counters["report_over_c"] = median(report) / median(cLoop);
        state.counters["script_alone_over_c"] = median(scriptAlone) / median(cLoop);
        if (!same)
            state.SkipWithError("the report page's answer differs from the C loop's");
    }
    server->terminate();
}

BENCHMARK(PageCosts)->Iterations(1)->Unit(benchmark::kSecond);

constexpr int LargeAnswerMiB = 30;
constexpr int BurstClients = 4;
constexpr int SlowClients = 16;
constexpr int SlowWaitMs = 2000;

// `clients` asking the page at once; each reads its answer after `waitMs`.
bool burst(const ServerUnderTest& server, const QByteArray& page, int clients, int waitMs)
{
    std::vector<std::unique_ptr<RawHttpClient>> asking;
    for (int i = 0; i < clients; ++i) {
        asking.push_back(std::make_unique<RawHttpClient>(server.httpPort()));
        asking.back()->connectToServer();
        asking.back()->send("GET", "/asp/" + page + ".asp");
    }
    if (waitMs > 0) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < waitMs)
            QThread::msleep(50);
    }
    bool ok = true;
    for (const auto& client : asking) {
        const auto reply = client->reply(ReportWaitMs);
        ok = ok && reply && reply->status == 200;
    }
    return ok;
}

void LargeAnswers(benchmark::State& state)
{
    const QString other = qEnvironmentVariable("OV_BENCH_SERVER");
    ServerUnderTest server(other.isEmpty() ? QStringLiteral(OV_SERVER_PROGRAM) : other);
    QDir().mkpath(server.file(u"html/asp"_s));
    const std::vector<std::pair<QByteArray, QByteArray>> pages{
        {"empty", "Response.Write('ok');"},
        {"large", "var block = '0123456789abcdef'; while (block.length < 1048576) block += block;"
                  "for (var i = 0; i < " + QByteArray::number(LargeAnswerMiB) + "; ++i) Response.Write(block);"},
    };
    for (const auto& [name, script] : pages) {
        QFile file(server.file(u"html/asp/%1.asp"_s.arg(QString::fromLatin1(name))));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write("<% " + script + " %>");
    }
    if (!server.start()) {
        state.SkipWithError("the server did not start");
        return;
    }
    const qint64 pid = server.processId();
    for (auto _ : state) {
        // The anchor: the server's size once it has served as many empty pages, before any large answer.
        bool ok = burst(server, "empty", BurstClients, 0) && burst(server, "empty", SlowClients, 0);
        const qint64 anchor = bench::processStatusKb(pid);
        std::vector<double> read, slow;
        for (int round = 0; round < 3; ++round) {
            ok = ok && burst(server, "large", BurstClients, 0);
            read.push_back(double(bench::processStatusKb(pid) - anchor));
            ok = ok && burst(server, "large", SlowClients, SlowWaitMs);
            slow.push_back(double(bench::processStatusKb(pid) - anchor));
        }
        std::printf("server resident after empty pages %8lld kB (anchor)\n", anchor);
        std::printf("  after %d answers of %d MiB read at once     %+8.0f kB   (aim: within 10 MB)\n", BurstClients,
                    LargeAnswerMiB, median(read));
        std::printf("  after %d answers of %d MiB read after %d ms %+8.0f kB   (aim: within 10 MB)\n", SlowClients,
                    LargeAnswerMiB, SlowWaitMs, median(slow));
        std::printf("  peak %+lld kB%s\n", bench::processStatusKb(pid, "VmHWM:") - anchor, ok ? "" : "   AN ANSWER FAILED");
        std::fflush(stdout);
        state.counters["after_read_kb"] = median(read);
        state.counters["after_slow_kb"] = median(slow);
        state.counters["peak_over_anchor_kb"] = double(bench::processStatusKb(pid, "VmHWM:") - anchor);
        if (!ok)
            state.SkipWithError("a large answer failed");
    }
    server.terminate();
}

BENCHMARK(LargeAnswers)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
