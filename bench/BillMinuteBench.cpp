// The timer round in which 500 billing workstations charge their minute: every
// bill row and computer-use line rewritten, committed once for the round.
//
// Beside it, in the same run, the anchor: the same number of bill rows and
// computer-use lines given their minute's figures by two prepared statements
// in one transaction of a bare SQLite connection (WAL, synchronous FULL), as
// close to the disk as the round can get. "ratio" is round / anchor.
#include "bench/AnchorTimer.h"
#include "tests/support/BillingFixture.h"

#include "server/hub/OVWorkstations.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int Stations = 500;

// The bare transaction: its own database file with the server's schema.
class BareMinuteWrites {
public:
    explicit BareMinuteWrites(const QString& file)
    {
        ov::StoreError error;
        ov::OVdb::openDatabase(file, error); // lays down the schema
        sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db_, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 1; i <= Stations; ++i) {
            exec(QStringLiteral("INSERT INTO Billing (bID, bCustomer, bWsName, bOpen, bIsBill) VALUES (%1, 'c%1', 'ws%1', -1, 0)").arg(i));
            exec(QStringLiteral("INSERT INTO BillingDetails (bdID, bdBill, bdServiceType, bdWsName) VALUES (%1, %1, 1, 'ws%1')").arg(i));
        }
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db_,
                           "UPDATE Billing SET bAmount = ?, bUnroundedAmount = ?, bPayment = ?, bWsName = ?,"
                           " bTimeLeft = ?, bCredit = ?, bLoyaltyPoints = ? WHERE bID = ?",
                           -1, &bill_, nullptr);
        sqlite3_prepare_v2(db_,
                           "UPDATE BillingDetails SET bdServiceQuantity = ?, bdServiceRate = ?, bdAmount = ?,"
                           " bdUnroundedAmount = ?, bdWsName = ?, bdLoyaltyPoints = ? WHERE bdID = ?",
                           -1, &line_, nullptr);
    }
    ~BareMinuteWrites()
    {
        sqlite3_finalize(bill_);
        sqlite3_finalize(line_);
        sqlite3_close(db_);
    }

    void minute()
    {
        ++minute_;
        sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 1; i <= Stations; ++i) {
            sqlite3_bind_int64(bill_, 1, minute_ * 200);
            sqlite3_bind_int64(bill_, 2, minute_ * 200);
            sqlite3_bind_int64(bill_, 3, 0);
            sqlite3_bind_text(bill_, 4, "ws", 2, SQLITE_STATIC);
            sqlite3_bind_int(bill_, 5, 600 - minute_);
            sqlite3_bind_int64(bill_, 6, 0);
            sqlite3_bind_double(bill_, 7, 0.5);
            sqlite3_bind_int(bill_, 8, i);
            sqlite3_step(bill_);
            sqlite3_reset(bill_);
            sqlite3_bind_double(line_, 1, minute_);
            sqlite3_bind_text(line_, 2, "Hourly", 6, SQLITE_STATIC);
            sqlite3_bind_int64(line_, 3, minute_ * 200);
            sqlite3_bind_int64(line_, 4, minute_ * 200);
            sqlite3_bind_text(line_, 5, "ws", 2, SQLITE_STATIC);
            sqlite3_bind_double(line_, 6, 0.5);
            sqlite3_bind_int(line_, 7, i);
            sqlite3_step(line_);
            sqlite3_reset(line_);
        }
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    void exec(const QString& sql) { sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr); }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* bill_ = nullptr;
    sqlite3_stmt* line_ = nullptr;
    int minute_ = 0;
};

void MinutePassOf500BillingWorkstations(benchmark::State& state)
{
    ov::test::BillingFixture f;
    f.openShift();
    for (int i = 0; i < Stations; ++i) {
        const QString name = QStringLiteral("ws%1").arg(i);
        f.addCustomer(QStringLiteral("c%1").arg(i), 1000000);
        f.station(name);
        f.logOn(name, QStringLiteral("c%1").arg(i), 0);
    }
    BareMinuteWrites bare(f.folder.file(QStringLiteral("anchor.db")));
    ov::bench::AnchorTimer timer;
    for (auto _ : state) {
        state.PauseTiming();
        const auto first = f.hub->Item(QStringLiteral("ws0"));
        while ((first->tickCounter() + 1) % ov::OVWorkstation::TicksPerMinute != 0) {
            const ov::StoreRoundScope round(*f.context.writeRound);
            f.hub->tickAll();
        }
        timer.anchor([&] { bare.minute(); });
        state.ResumeTiming();
        timer.subject([&] {
            const ov::StoreRoundScope round(*f.context.writeRound);
            f.hub->tickAll();
        });
    }
    timer.report(state);
    state.counters["minutes"] = static_cast<double>(f.billOf("ws0")->ElapsedTime());
}

} // namespace

BENCHMARK(MinutePassOf500BillingWorkstations)->Unit(benchmark::kMillisecond)->Iterations(40);
