// The timer round in which 500 billing workstations charge their minute: every
// bill row and computer-use line rewritten, committed once for the round.
// Run twice: each bill's row checked inside the statement that writes its
// minute (as the server does), and, beside it, read and checked before the
// write (the way before, and the way of a row the statement finds changed).
//
// Beside it, in the same run, the anchor: the same bill rows and computer-use
// lines given their minute's figures by two prepared statements in one
// transaction of a bare SQLite connection (WAL, synchronous FULL), as close to
// the disk as the round can get. "ratio" is round / anchor.
#include "bench/AnchorTimer.h"
#include "tests/support/BillingFixture.h"

#include "server/hub/OVWorkstations.h"

#include "server/sessions/ProcessMemory.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int Stations = 500;

// The bare transaction: a connection of its own to the same database that
// writes the same open bill rows and computer-use lines with the values they
// hold, so that the engine does the same work on the same pages.
class BareMinuteWrites {
public:
    explicit BareMinuteWrites(const QString& file)
    {
        sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db_, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;", nullptr, nullptr, nullptr);
        bills_ = rowsOf("SELECT bAmount, bUnroundedAmount, bPayment, bWsName, bTimeLeft, bCredit, bLoyaltyPoints, bID"
                        " FROM Billing WHERE bOpen = -1");
        lines_ = rowsOf("SELECT bdServiceQuantity, bdServiceRate, bdAmount, bdUnroundedAmount, bdWsName,"
                        " bdLoyaltyPoints, bdID FROM BillingDetails WHERE bdServiceType = 1");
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
        for (auto* rows : {&bills_, &lines_})
            for (auto& row : *rows)
                for (sqlite3_value* value : row)
                    sqlite3_value_free(value);
        sqlite3_finalize(bill_);
        sqlite3_finalize(line_);
        sqlite3_close(db_);
    }

    int rows() const { return static_cast<int>(bills_.size() + lines_.size()); }

    void minute()
    {
        sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
        for (const auto& row : bills_)
            write(bill_, row);
        for (const auto& row : lines_)
            write(line_, row);
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    using Row = std::vector<sqlite3_value*>;

    std::vector<Row> rowsOf(const char* sql)
    {
        std::vector<Row> rows;
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db_, sql, -1, &select, nullptr);
        while (sqlite3_step(select) == SQLITE_ROW) {
            Row row;
            for (int i = 0; i < sqlite3_column_count(select); ++i)
                row.push_back(sqlite3_value_dup(sqlite3_column_value(select, i)));
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(select);
        return rows;
    }

    static void write(sqlite3_stmt* statement, const Row& row)
    {
        for (std::size_t i = 0; i < row.size(); ++i)
            sqlite3_bind_value(statement, static_cast<int>(i) + 1, row[i]);
        sqlite3_step(statement);
        sqlite3_reset(statement);
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* bill_ = nullptr;
    sqlite3_stmt* line_ = nullptr;
    std::vector<Row> bills_;
    std::vector<Row> lines_;
};

void MinutePassOf500BillingWorkstations(benchmark::State& state)
{
    ov::keepFreedMemoryForReuse(); // as the server process does
    ov::test::BillingFixture f;
    const bool readFirst = state.range(0) != 0;
    f.billing->keptBills.setMinuteReadFirst(readFirst);
    state.SetLabel(readFirst ? "row read before the write" : "row checked inside the write");
    f.openShift();
    for (int i = 0; i < Stations; ++i) {
        const QString name = QStringLiteral("ws%1").arg(i);
        f.addCustomer(QStringLiteral("c%1").arg(i), 1000000);
        f.station(name);
        f.logOn(name, QStringLiteral("c%1").arg(i), 0);
    }
    BareMinuteWrites bare(f.folder.file(QStringLiteral("ov2004.mdb")));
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
    state.counters["anchor_rows"] = bare.rows();
}

} // namespace

BENCHMARK(MinutePassOf500BillingWorkstations)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(40);
