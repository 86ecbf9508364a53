// Report pages over a month of bills on the real server over loopback, as a
// cafe's page author writes them: an end-of-month total (three fields a row,
// one a Date), a breakdown per customer and workstation (four fields, read as
// rs("x")), and an HTML table of every bill (six fields, Response.Write and
// HTMLEncode). Each beside two anchors of the same run: a C loop over the same
// rows of the same file on bare SQLite, and the same page looping over a
// plain array of the same rows in the same script engine (its loop's time is
// the page with the loop less the page that only builds the array). Also the
// cost of one field read (a page reading one field many times less the same
// page reading a local), how much the server grew while each page ran, and
// the table built the usual other way (its lines pushed to an array and
// joined) beside the table written line by line. Every figure is the median
// of its repetitions; a difference of two medians is never printed below 0.
// Aims: a field read within 3 us; the totals and breakdown within 3 times the
// plain-array loop and 15 times the C loop; the growth over a 100,000-bill
// total under 48 MB; the joined table within 2 times the written one.
#include "bench/MonthOfBills.h"
#include "bench/ProcessStatus.h"
#include "tests/e2e/BillingServer.h"
#include "tests/support/RawHttpClient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace ov;
using namespace Qt::StringLiterals;
using test::BillingServer;
using test::RawHttpClient;

constexpr int ReportWaitMs = 600000;
constexpr int FieldReads = 200000;
// Each page runs this many times, and each C loop more: it is quick and its
// time wanders with the machine's pace.
constexpr int Repetitions = 3;
constexpr int CRounds = 5;

// A page's loop body is written once with $name for a field of the row; it
// reads the recordset or the plain array's row.
struct Report {
    const char* name;
    QByteArray sql;
    QByteArray head; // before the loop
    QByteArray body; // one row
    QByteArray tail; // after the loop
    bool byCollect;  // rs("x") in place of rs.Fields("x").Value
};

const Report Totals{"totals", "SELECT bID, bAmount, bPayment, bTime FROM Billing ORDER BY bID",
                    "var count = 0, billed = 0, paid = 0, late = 0;",
                    "++count; billed += Math.round($bAmount * 10000); paid += Math.round($bPayment * 10000);"
                    " if ($bTime.getHours() >= 5) ++late;",
                    "Response.Write(count + '|' + billed + '|' + paid + '|' + late);", false};

const Report Breakdown{"breakdown", "SELECT bCustomer, bWsName, bAmount, bPayment FROM Billing ORDER BY bID",
                       "var sums = {};",
                       "var key = $bCustomer + '/' + $bWsName; var s = sums[key];"
                       " if (!s) s = sums[key] = [0, 0, 0];"
                       " ++s[0]; s[1] += Math.round($bAmount * 10000); s[2] += Math.round($bPayment * 10000);",
                       "var keys = Object.keys(sums).sort(); for (var k = 0; k < keys.length; ++k)"
                       " Response.Write(keys[k] + '=' + sums[keys[k]].join(',') + ';');",
                       true};

const Report Table{"table", "SELECT bID, bCustomer, bWsName, bTime, bAmount, bPayment FROM Billing ORDER BY bID",
                   "Response.Write('<table>');",
                   "Response.Write('<tr><td>' + $bID + '</td><td>' + Server.HTMLEncode($bCustomer + ' & co') + '</td><td>'"
                   " + Server.HTMLEncode($bWsName) + '</td><td>' + $bTime.getDate() + ' ' + $bTime.getHours()"
                   " + '</td><td>' + Math.round($bAmount * 10000) + '</td><td>' + Math.round($bPayment * 10000)"
                   " + '</td></tr>');",
                   "Response.Write('</table>');", false};

QByteArray fieldsOf(const QByteArray& sql)
{
    return sql.mid(7, sql.indexOf(" FROM") - 7);
}

QByteArray withFields(QByteArray body, const QByteArray& sql, const QByteArray& form)
{
    for (QByteArray name : fieldsOf(sql).split(','))
        body.replace("$" + name.trimmed(), QByteArray(form).replace("NAME", name.trimmed()));
    return body;
}

QByteArray recordsetPage(const Report& r)
{
    return "var db = Orvane.OVDatabase(); var rs = db.CreateRecordset(db.CreateCommand(\"" + r.sql + "\"));\n" + r.head
        + "\nwhile (!rs.EOF) {\n" + withFields(r.body, r.sql, r.byCollect ? "rs(\"NAME\")" : "rs.Fields(\"NAME\").Value")
        + "\nrs.MoveNext();\n}\n" + r.tail;
}

// The table's lines pushed to an array and written joined at the end.
QByteArray joinedTablePage()
{
    QByteArray body = Table.body;
    body.replace("Response.Write(", "lines.push(");
    return "var db = Orvane.OVDatabase(); var rs = db.CreateRecordset(db.CreateCommand(\"" + Table.sql + "\"));\n"
        + "var lines = ['<table>'];\nwhile (!rs.EOF) {\n" + withFields(body, Table.sql, "rs.Fields(\"NAME\").Value")
        + "\nrs.MoveNext();\n}\nlines.push('</table>');\nResponse.Write(lines.join(''));";
}

// The same rows as the database holds, made in the script; without the loop, only that.
const QByteArray ArrayRows = R"js(var rows = new Array(bills);
for (var i = 1; i <= bills; ++i)
    rows[i - 1] = { bID: i, bCustomer: 'c' + (i % 50), bWsName: 'PC' + (i % 30),
                    bTime: new Date(2026, 2, 1, 0, 0, (i * 37) % 2678400),
                    bAmount: ((i % 997) * 125 + 5) / 10000, bPayment: (i % 13) };
)js";

// The loop runs `passes` times over the array, each from the page's start
// (the table's once: it writes as it goes), so that its time stands out of
// the time the array takes to build.
int passesOf(const Report& r)
{
    return r.name == Table.name ? 1 : 20;
}

QByteArray arrayPage(const Report& r, qint64 bills, bool loop)
{
    const QByteArray rows = "var bills = " + QByteArray::number(bills) + ";\n" + ArrayRows;
    if (!loop)
        return rows + r.head + "\n" + r.tail;
    return rows + "for (var pass = 0; pass < " + QByteArray::number(passesOf(r)) + "; ++pass) {\n" + r.head
        + "\nfor (var n = 0; n < rows.length; ++n) {\nvar row = rows[n];\n" + withFields(r.body, r.sql, "row.NAME")
        + "\n}\n}\n" + r.tail;
}

// One field read many times on one row, and the same loop reading a local
// (after the same recordset's rows were fetched for its one read).
QByteArray fieldReadPage(bool read)
{
    return "var db = Orvane.OVDatabase(); var rs = db.CreateRecordset(db.CreateCommand(\"SELECT bAmount FROM Billing\"));"
           "var local = rs.Fields(\"bAmount\").Value, sum = 0; for (var i = 0; i < " + QByteArray::number(FieldReads) + "; ++i) sum += "
        + (read ? "rs.Fields(\"bAmount\").Value" : "local") + "; Response.Write(sum > 0);";
}

void writePage(const BillingServer& s, const QString& name, const QByteArray& script)
{
    QDir().mkpath(s.server.file(u"html/asp"_s));
    QFile file(s.server.file(u"html/asp/"_s + name));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write("<% " + script + " %>");
}

double elapsedMs(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> samples)
{
    if (samples.empty())
        return 0;
    const auto middle = samples.begin() + std::ptrdiff_t(samples.size() / 2);
    std::nth_element(samples.begin(), middle, samples.end());
    return *middle;
}

// A line of the server's /proc status, in kB.
struct PageRun {
    double ms = 0;
    double growthMb = 0;
    QByteArray body;
    bool ok = false;
};

// The page's answer, its time from the client, and how far the server's
// resident memory rose above where it stood before (its peak, reset first).
PageRun runPage(BillingServer& s, const QByteArray& path)
{
    const qint64 pid = s.server.processId();
    std::ofstream(("/proc/" + std::to_string(pid) + "/clear_refs").c_str()) << "5";
    const long before = bench::processStatusKb(pid, "VmRSS:");
    QElapsedTimer timer;
    timer.start();
    RawHttpClient client(s.server.httpPort());
    client.connectToServer();
    client.send("GET", path);
    const auto answer = client.reply(ReportWaitMs);
    PageRun run;
    run.ms = elapsedMs(timer);
    run.growthMb = double(bench::processStatusKb(pid, "VmHWM:") - before) / 1024.0;
    run.ok = answer && answer->status == 200;
    if (answer)
        run.body = answer->body;
    return run;
}

// The C loops: the same query and the same work on bare SQLite.
struct Rows {
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    Rows(const QString& file, const QByteArray& sql)
    {
        sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr);
    }
    ~Rows()
    {
        sqlite3_finalize(statement);
        sqlite3_close(db);
    }
    bool next() { return statement && sqlite3_step(statement) == SQLITE_ROW; }
    std::int64_t money(int column) const { return sqlite3_column_int64(statement, column); }
    std::string text(int column) const { return reinterpret_cast<const char*>(sqlite3_column_text(statement, column)); }
    int hour(int column) const { return std::stoi(text(column).substr(11, 2)); }
    int day(int column) const { return std::stoi(text(column).substr(8, 2)); }
};

std::string htmlEncoded(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string cLoop(const Report& r, const QString& file)
{
    Rows rows(file, r.sql);
    if (r.name == Totals.name) {
        std::int64_t count = 0, billed = 0, paid = 0, late = 0;
        while (rows.next()) {
            ++count;
            billed += rows.money(1);
            paid += rows.money(2);
            late += rows.hour(3) >= 5;
        }
        return std::to_string(count) + '|' + std::to_string(billed) + '|' + std::to_string(paid) + '|'
            + std::to_string(late);
    }
    if (r.name == Breakdown.name) {
        std::map<std::string, std::array<std::int64_t, 3>> sums;
        while (rows.next()) {
            auto& s = sums[rows.text(0) + '/' + rows.text(1)];
            ++s[0];
            s[1] += rows.money(2);
            s[2] += rows.money(3);
        }
        std::string out;
        for (const auto& [key, s] : sums)
            out += key + '=' + std::to_string(s[0]) + ',' + std::to_string(s[1]) + ',' + std::to_string(s[2]) + ';';
        return out;
    }
    std::string out = "<table>";
    while (rows.next())
        out += "<tr><td>" + rows.text(0) + "</td><td>" + htmlEncoded(rows.text(1) + " & co") + "</td><td>"
            + htmlEncoded(rows.text(2)) + "</td><td>" + std::to_string(rows.day(3)) + ' '
            + std::to_string(rows.hour(3)) + "</td><td>" + std::to_string(rows.money(4)) + "</td><td>"
            + std::to_string(rows.money(5)) + "</td></tr>";
    return out + "</table>";
}

void ReportPages(benchmark::State& state)
{
    const auto bills = state.range(0);
    BillingServer s;
    // The server's zone is UTC here, so that the C loop's hours from the
    // stored text are the page's local hours.
    s.zone = u"UTC"_s;
    for (const Report* r : {&Totals, &Breakdown, &Table}) {
        writePage(s, QString::fromLatin1(r->name) + u".asp"_s, recordsetPage(*r));
        writePage(s, QString::fromLatin1(r->name) + u"_array.asp"_s, arrayPage(*r, bills, true));
        writePage(s, QString::fromLatin1(r->name) + u"_array_built.asp"_s, arrayPage(*r, bills, false));
    }
    writePage(s, u"table_joined.asp"_s, joinedTablePage());
    writePage(s, u"field.asp"_s, fieldReadPage(true));
    writePage(s, u"local.asp"_s, fieldReadPage(false));
    s.server.setSetting(u"WebHost"_s, u"ScriptTimeoutSeconds"_s, QString::number(ReportWaitMs / 1000));
    s.server.setSetting(u"WebHost"_s, u"ScriptHeapLimitMB"_s, u"4096"_s);
    if (!s.start(0, BillingServer::Time::TestHooks, bench::monthOfBills(bills))) {
        state.SkipWithError("the server did not start");
        return;
    }
    const QString file = s.server.file(u"ov2004.mdb"_s);
    for (auto _ : state) {
        for (const Report* r : {&Totals, &Breakdown, &Table}) {
            std::string expected;
            std::vector<double> cSamples;
            for (int round = 0; round < CRounds; ++round) {
                QElapsedTimer timer;
                timer.start();
                expected = cLoop(*r, file);
                cSamples.push_back(elapsedMs(timer));
            }
            const double cMs = median(cSamples);
            const QByteArray name = QByteArray("/asp/") + r->name;
            // The pages run in turns, so that a neighbour's burst on a loaded
            // machine falls on all of them alike; the plain array's loop is
            // the page with it less the page that only builds the array.
            std::vector<double> pageSamples, growthSamples, builtSamples, arraySamples;
            PageRun page, array;
            for (int round = 0; round < Repetitions; ++round) {
                page = runPage(s, name + ".asp");
                pageSamples.push_back(page.ms);
                growthSamples.push_back(page.growthMb);
                builtSamples.push_back(runPage(s, name + "_array_built.asp").ms);
                array = runPage(s, name + "_array.asp");
                arraySamples.push_back(array.ms);
            }
            page.ms = median(pageSamples);
            page.growthMb = median(growthSamples);
            const double arrayMs = std::max(median(arraySamples) - median(builtSamples), 0.01) / passesOf(*r);
            const bool same = page.ok && array.ok && page.body == array.body
                && (r->name == Table.name ? page.body.size() == qsizetype(expected.size())
                                          : page.body.toStdString() == expected);
            std::printf("%6lld bills  %-9s page %9.1f ms   C loop %7.1f ms (%6.1f times; aim 15)   plain array %7.1f ms"
                        " (%5.1f times; aim 3)   growth %6.1f MB%s\n",
                        static_cast<long long>(bills), r->name, page.ms, cMs, page.ms / cMs, arrayMs,
                        page.ms / arrayMs, page.growthMb, same ? "" : "   THE ANSWERS DIFFER");
            std::fflush(stdout);
            state.counters[std::string(r->name) + "_page_ms"] = page.ms;
            state.counters[std::string(r->name) + "_c_loop_ms"] = cMs;
            state.counters[std::string(r->name) + "_array_loop_ms"] = arrayMs;
            state.counters[std::string(r->name) + "_growth_mb"] = page.growthMb;
            if (!same)
                state.SkipWithError("a page's answer differs from its anchors'");
        }
        std::vector<double> fieldSamples, localSamples, writtenSamples, joinedSamples;
        bool joinedSame = true;
        for (int round = 0; round < Repetitions; ++round) {
            fieldSamples.push_back(runPage(s, "/asp/field.asp").ms);
            localSamples.push_back(runPage(s, "/asp/local.asp").ms);
            const PageRun written = runPage(s, "/asp/table.asp");
            const PageRun joined = runPage(s, "/asp/table_joined.asp");
            writtenSamples.push_back(written.ms);
            joinedSamples.push_back(joined.ms);
            joinedSame = joinedSame && written.ok && joined.ok && written.body == joined.body;
        }
        const double field = median(fieldSamples), local = median(localSamples);
        const double readUs = std::max(field - local, 0.0) * 1000.0 / FieldReads;
        std::printf("%6lld bills  field read %7.2f us   (%d reads %.1f ms, same loop on a local %.1f ms; aim: within 3 us)\n",
                    static_cast<long long>(bills), readUs, FieldReads, field, local);
        const double written = median(writtenSamples), joined = median(joinedSamples);
        std::printf("%6lld bills  table joined %9.1f ms   written line by line %9.1f ms (%5.2f times; aim 2)%s\n",
                    static_cast<long long>(bills), joined, written, joined / written,
                    joinedSame ? "" : "   THE ANSWERS DIFFER");
        std::fflush(stdout);
        state.counters["field_read_us"] = readUs;
        state.counters["table_joined_ms"] = joined;
        state.counters["table_written_ms"] = written;
        if (!joinedSame)
            state.SkipWithError("the joined table differs from the written one");
    }
    s.server.terminate();
}

BENCHMARK(ReportPages)->Arg(20000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
