// How long backup and compaction hold the server's one thread with 100,000
// bills of 3 lines each, beside a plain copy of the same file as the anchor.
// A compaction makes its copy off the loop: its figure is the time until it
// is answered, and loop_held_ms the longest the loop was held meanwhile (the
// call itself, then each step of the loop while it waited for the answer).
#include "common/automation/Clock.h"
#include "common/automation/LaterAnswer.h"
#include "server/datastore/OVdb.h"
#include "server/host/maintenance/DatabaseMaintenance.h"
#include "tests/support/TempFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

using namespace Qt::StringLiterals;

constexpr int Bills = 100000;
constexpr int LinesPerBill = 3;

struct BilledDatabase {
    ov::test::TempFolder folder;
    ov::OVdbPtr db;

    BilledDatabase()
    {
        db = ov::OVdb::openProgramDatabase().value_or(nullptr);
        QDir(folder.path()).mkpath(u"html"_s);
        db->cnn->executeScript(uR"(
            BEGIN;
            WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
            INSERT INTO Billing (bCustomer, bWsName, bTime, bAmount, bUnroundedAmount, bPayment, bOpen, bIsBill)
                SELECT 'customer' || (i % 500), 'PC' || (i % 40), '2004-04-05 10:00:00', 25000, 24800, 25000, 0, -1 FROM n;
            WITH RECURSIVE k(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM k WHERE j < %2)
            INSERT INTO BillingDetails (bdBill, bdWsName, bdServiceType, bdServiceDescription, bdServiceQuantity, bdAmount)
                SELECT bID, bWsName, j, 'Computer use', 60, 12000 FROM Billing, k;
            COMMIT;
        )"_s.arg(Bills).arg(LinesPerBill));
    }

    qint64 fileSize() const { return QFileInfo(db->cnn->connectionString()).size(); }
};

BilledDatabase& database()
{
    static BilledDatabase billed;
    return billed;
}

void report(benchmark::State& state)
{
    state.counters["bills"] = Bills;
    state.counters["MiB"] = static_cast<double>(database().fileSize()) / (1024 * 1024);
}

// The anchor: the file copied by the file system, with nothing checked.
void PlainFileCopyAnchor(benchmark::State& state)
{
    BilledDatabase& billed = database();
    const QString copy = billed.folder.file(u"plain.mdb"_s);
    for (auto _ : state) {
        QFile::remove(copy);
        QFile::copy(billed.db->cnn->connectionString(), copy);
    }
    report(state);
}

void BackupDatabase(benchmark::State& state)
{
    BilledDatabase& billed = database();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString target = billed.folder.file(u"backup%1"_s.arg(++round));
        QDir().mkpath(target);
        ov::DatabaseMaintenance maintenance(*billed.db, ov::SystemClock::instance(), billed.folder.file(u"html"_s));
        state.ResumeTiming();
        const ov::DispatchResult answer = maintenance.BackupDatabase(target);
        if (!answer.ok() || answer.value().asString().contains(u'\r'))
            state.SkipWithError("backup failed");
    }
    report(state);
}

// The loop as the server runs it: events processed until the answer is there.
qint64 waitOnTheLoop(const ov::LaterAnswer& later)
{
    qint64 longest = 0;
    QElapsedTimer step;
    while (!later.settled()) {
        step.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        longest = std::max(longest, step.elapsed());
    }
    return longest;
}

void CompactRepairDatabase(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    BilledDatabase& billed = database();
    qint64 loopHeld = 0;
    for (auto _ : state) {
        ov::DatabaseMaintenance maintenance(*billed.db, ov::SystemClock::instance(), billed.folder.file(u"html"_s));
        QElapsedTimer call;
        call.start();
        ov::DispatchResult answer = maintenance.CompactRepairDatabase();
        loopHeld = std::max(loopHeld, call.elapsed());
        if (const std::shared_ptr<ov::LaterAnswer> later = answer.laterAnswer()) {
            loopHeld = std::max(loopHeld, waitOnTheLoop(*later));
            answer = later->wait();
        }
        if (!answer.ok() || answer.value().asString().contains(u'\r'))
            state.SkipWithError("compaction failed");
    }
    report(state);
    state.counters["loop_held_ms"] = static_cast<double>(loopHeld);
}

} // namespace

BENCHMARK(PlainFileCopyAnchor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BackupDatabase)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(CompactRepairDatabase)->Unit(benchmark::kMillisecond)->Iterations(3);
