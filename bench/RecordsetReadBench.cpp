// What a report page's rows cost before its script runs, in-process: a
// recordset over 100,000 bills fetching its rows (the first EOF), the rows
// read ahead in the batches a page reads them in, and a script loop reading
// four fields a row through the bridge. Beside each, in the same run, the
// anchor: a C loop stepping the same statement on bare SQLite and reading the
// same four columns. Times are per 100,000 rows, the best of a few rounds.
#include "bench/MonthOfBills.h"
#include "server/datastore/OVdb.h"
#include "server/host/pages/engine/ScriptBridge.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempFolder.h"

#include <QElapsedTimer>
#include <QJSEngine>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {

using namespace ov;
using namespace Qt::StringLiterals;

constexpr int Bills = 100000;
constexpr int Rounds = 3;
constexpr int Batch = 4096;
const QString Query = u"SELECT bID, bAmount, bPayment, bTime FROM Billing ORDER BY bID"_s;

const QString ScriptLoop = uR"((function (rs) {
    var n = 0, sum = 0;
    while (!rs.EOF) { ++n; sum += rs("bID") + rs("bAmount") + rs("bPayment") + rs("bTime").getHours(); rs.MoveNext(); }
    return n;
}))"_s;

template <class Work>
double bestMs(Work&& work)
{
    double best = 1e300;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

double cLoopMs(const QString& file)
{
    return bestMs([&] {
        sqlite3* db = nullptr;
        sqlite3_stmt* statement = nullptr;
        sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_prepare_v2(db, Query.toUtf8().constData(), -1, &statement, nullptr);
        std::int64_t sum = 0;
        while (sqlite3_step(statement) == SQLITE_ROW)
            sum += sqlite3_column_int64(statement, 0) + sqlite3_column_int64(statement, 1)
                + sqlite3_column_int64(statement, 2) + sqlite3_column_bytes(statement, 3);
        benchmark::DoNotOptimize(sum);
        sqlite3_finalize(statement);
        sqlite3_close(db);
    });
}

RecordsetPtr openBills(const OVdbPtr& db)
{
    return db->CreateRecordset(db->CreateCommand(Query));
}

// The rows of a fetched recordset read ahead in full batches, as a page
// reading forward asks for them, without the fetch.
double readAheadMs(const OVdbPtr& db)
{
    double best = 1e300;
    for (int round = 0; round < Rounds; ++round) {
        const RecordsetPtr rs = openBills(db);
        rs->eof();
        QElapsedTimer timer;
        timer.start();
        while (const auto rows = rs->rowsAhead(Batch)) {
            rs->moveToRow(rows->positions.back());
            rs->moveNext();
        }
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

void RecordsetRead(benchmark::State& state)
{
    // The script's hours are read in a zone the system need not look up anew at every Date.
    qputenv("TZ", "UTC");
    test::useQtApplication();
    test::TempFolder folder;
    const Expected<OVdbPtr> opened = OVdb::openProgramDatabase();
    if (!opened || !(*opened)->cnn->executeScript(bench::monthOfBills(Bills))) {
        state.SkipWithError("no database");
        return;
    }
    const OVdbPtr db = *opened;
    const QString file = folder.file(QString::fromLatin1(OVdb::DatabaseFileName));
    for (auto _ : state) {
        const double cMs = cLoopMs(file);
        const double loadMs = bestMs([&] { benchmark::DoNotOptimize(openBills(db)->eof()); });
        const double aheadMs = readAheadMs(db);
        int rowsSeen = 0;
        const double scriptMs = bestMs([&] {
            QJSEngine engine;
            ScriptBridge bridge(engine);
            const QJSValue loop = engine.evaluate(ScriptLoop);
            rowsSeen = loop.call({bridge.wrap(openBills(db))}).toInt();
            bridge.release();
        });
        std::printf("%d bills  C loop %6.1f ms   load %6.1f ms (%5.1f times)   read ahead %6.1f ms (%5.1f times)"
                    "   script loop in all %6.1f ms (%5.1f times)%s\n",
                    Bills, cMs, loadMs, loadMs / cMs, aheadMs, aheadMs / cMs, scriptMs, scriptMs / cMs,
                    rowsSeen == Bills ? "" : "   THE SCRIPT SAW OTHER ROWS");
        std::fflush(stdout);
        state.counters["c_loop_ms"] = cMs;
        state.counters["load_ms"] = loadMs;
        state.counters["read_ahead_ms"] = aheadMs;
        state.counters["script_ms"] = scriptMs;
    }
}

BENCHMARK(RecordsetRead)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
