// A customer looked up by an id that does not exist, beside one that does, at
// 250,000 customers: the read behind the hub's UserProperties and
// CustomerLoyaltyMember, a new id's check in SaveCard and a station's logon.
// A tenth of the ids hold letters beyond ASCII. Each case times a round of
// look-ups in turns with the existing id's round (the anchor). An id of 50
// and of 200 thousand characters, as a page may pass on a posted text, is
// looked up once a sample beside one look-up of the existing id: its cost
// grows with its length, never with its square.
#include "bench/AnchorTimer.h"
#include "server/datastore/OVdb.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>

namespace {

using namespace ov;
using namespace Qt::StringLiterals;

constexpr int Customers = 250000;
constexpr int LookupsPerSample = 20;

OVdbPtr storeWithCustomers()
{
    static test::TempFolder folder;
    static OVdbPtr db = [] {
        OVdbPtr opened = *OVdb::openProgramDatabase();
        auto fill = opened->CreateCommand(
            u"INSERT INTO Customers (cID, cCredit) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
            "WHERE i < %1) SELECT CASE WHEN i % 10 = 0 THEN 'Jürgen' || i ELSE 'guest' || i END, 0 FROM n"_s
                .arg(Customers));
        if (!fill->execute())
            qFatal("%s", qPrintable(fill->lastError().toString()));
        return opened;
    }();
    return db;
}

void lookUp(OVdb& db, const QString& id)
{
    for (int i = 0; i < LookupsPerSample; ++i)
        benchmark::DoNotOptimize(db.customer(id)->eof());
}

void measure(benchmark::State& state, const QString& id)
{
    OVdbPtr db = storeWithCustomers();
    bench::AnchorTimer timer(LookupsPerSample);
    for (auto _ : state) {
        timer.subject([&] { lookUp(*db, id); });
        timer.anchor([&] { lookUp(*db, u"guest123457"_s); });
    }
    timer.report(state);
}

void BM_UnknownAsciiId(benchmark::State& state)
{
    measure(state, u"nobody123"_s);
}
void BM_UnknownIdBeyondAscii(benchmark::State& state)
{
    measure(state, u"Jürgen-nobody"_s);
}
void BM_UnknownGreekId(benchmark::State& state)
{
    measure(state, u"ΣΊΣΥΦΟΣ-ΚΑΝΕΙΣ"_s);
}
void BM_ExistingIdInOtherLetterCase(benchmark::State& state)
{
    measure(state, u"JÜRGEN123450"_s);
}

void BM_UnknownLongId(benchmark::State& state)
{
    OVdbPtr db = storeWithCustomers();
    const QString id(qsizetype(state.range(0)) * 1000, u'x');
    bench::AnchorTimer timer(1);
    for (auto _ : state) {
        timer.subject([&] { benchmark::DoNotOptimize(db->customer(id)->eof()); });
        timer.anchor([&] { benchmark::DoNotOptimize(db->customer(u"guest123457"_s)->eof()); });
    }
    timer.report(state);
}

BENCHMARK(BM_UnknownAsciiId)->Iterations(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnknownIdBeyondAscii)->Iterations(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnknownGreekId)->Iterations(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExistingIdInOtherLetterCase)->Iterations(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnknownLongId)->Arg(50)->Arg(200)->Iterations(5)->Unit(benchmark::kMicrosecond);

} // namespace
