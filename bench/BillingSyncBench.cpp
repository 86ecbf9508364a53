// One answer of the central server's bill pull (/billingsync/): 50 closed bills
// with 3 lines each, read out of 100,000 closed bills, asked at the first
// counter and near the last. The aim is under 50 ms a reply: it runs on the
// server's one loop. The anchor, measured in the same run, reads the same 50
// bills and their lines by key, without the batch query and without the document.
#include "server/datastore/OVdb.h"
#include "server/sync/SiteDataExport.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace ov;

constexpr int Bills = 100000;
constexpr int LinesPerBill = 3;
constexpr int Batch = 50;

struct Store {
    test::TempFolder folder;
    OVdbPtr db;
    std::optional<SiteDataExport> exporter;

    Store()
    {
        db = OVdb::openDatabase(folder.file(QStringLiteral("ov2004.mdb"))).value_or(nullptr);
        if (!db || !fill())
            std::abort();
        exporter.emplace(*db, [] {
            return LocalSite{QStringLiteral("S1"), QStringLiteral("10.0.0.5"), QStringLiteral("8001")};
        });
    }

    // Bill n carries counter n; an open bill every thousand stays out of the batches.
    bool fill()
    {
        return db->cnn->executeScript(QStringLiteral(
            "BEGIN;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
            " INSERT INTO Billing (bID, bCustomer, bCustomerGroup, bWsName, bTime, bAmount, bUnroundedAmount,"
            " bPayment, bOpen, bIsBill, bShift, bSite, bSynchID, bEmployee)"
            " SELECT i, 'customer' || (i % 500), 'Std', 'pc' || (i % 40), '2024-03-01 12:30:00', 45000, 44990,"
            " 45000, CASE WHEN i % 1000 = 0 THEN -1 ELSE 0 END, -1, 1, 'S1', i, 'emp' FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2)"
            " INSERT INTO BillingDetails (bdBill, bdWsName, bdServiceType, bdServiceID, bdServiceDescription,"
            " bdServiceQuantity, bdServiceUnit, bdServiceRate, bdAmount, bdUnroundedAmount, bdServiceStartupTime,"
            " bdSite, bdSynchID)"
            " SELECT (i + %3 - 1) / %3, 'pc1', 1 + i % %3, 'svc', 'Computer use', 60, 'min', '1.20', 15000, 14990,"
            " '2024-03-01 12:30:00', 'S1', (i + %3 - 1) / %3 FROM n;"
            "COMMIT;")
                                          .arg(Bills)
                                          .arg(Bills * LinesPerBill)
                                          .arg(LinesPerBill));
    }
};

Store& store()
{
    static Store shared;
    return shared;
}

void BillingReply(benchmark::State& state)
{
    Store& s = store();
    const auto after = static_cast<std::int32_t>(state.range(0));
    qsizetype size = 0;
    for (auto _ : state) {
        const QString reply = s.exporter->GetLocalBillingData(after);
        size = reply.size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["characters"] = static_cast<double>(size);
}

// The store work any answer needs: 50 bills and their lines read by key.
void AnchorFiftyBillsByKey(benchmark::State& state)
{
    Store& s = store();
    const auto first = static_cast<std::int32_t>(state.range(0)) + 1;
    for (auto _ : state) {
        for (std::int32_t id = first; id < first + Batch; ++id) {
            RecordsetPtr bill = s.db->Bill(id);
            RecordsetPtr lines = s.db->BillDetail(id);
            benchmark::DoNotOptimize(bill->recordCount() + lines->recordCount());
        }
    }
}

} // namespace

BENCHMARK(AnchorFiftyBillsByKey)->Arg(0)->Arg(Bills - 120)->Unit(benchmark::kMillisecond);
BENCHMARK(BillingReply)->Arg(0)->Arg(Bills - 120)->Unit(benchmark::kMillisecond);
