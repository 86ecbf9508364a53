// A registered station's round trips (18, answered by 17) to the real server on
// loopback while the console compacts a large database (300,000 bills of
// three lines, about 90 MB, unless OV_BENCH_BILLS says otherwise), beside the same station's round trips with no
// compaction in the same run (the anchor). The compaction makes its copy off
// the loop, so the station is answered throughout: the longest round trip
// meanwhile is the figure to watch (aim: under 250 ms).
#include "bench/BlockingStation.h"
#include "common/rpc/ObjectClient.h"
#include "tests/support/ServerUnderTest.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using namespace ov;
using namespace Qt::StringLiterals;
using Clock = std::chrono::steady_clock;

// OV_BENCH_BILLS sets another number: 2,000,000 makes a database of some 600 MB.
constexpr int DefaultBills = 300000;
constexpr int AnchorSamples = 500;
constexpr double AimMs = 250;
constexpr int DefaultUserCode = 17;
constexpr int SettingsCode = 35;

const QString BulkBills = uR"(
    BEGIN;
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
    INSERT INTO Billing (bCustomer, bWsName, bTime, bAmount, bUnroundedAmount, bPayment, bOpen, bIsBill)
        SELECT 'customer' || (i % 500), 'PC' || (i % 40), '2004-04-05 10:00:00', 25000, 24800, 25000, 0, -1 FROM n;
    WITH RECURSIVE k(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM k WHERE j < 3)
    INSERT INTO BillingDetails (bdBill, bdWsName, bdServiceType, bdServiceDescription, bdServiceQuantity, bdAmount)
        SELECT bID, bWsName, j, 'Computer use', 60, 12000 FROM Billing, k;
    COMMIT;
)"_s;

struct RoundTrips {
    std::vector<double> ms;

    double median()
    {
        std::sort(ms.begin(), ms.end());
        return ms.empty() ? 0 : ms[ms.size() / 2];
    }
    double longest() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

bool timedAsk(bench::BlockingStation& station, RoundTrips& trips)
{
    static const QByteArray ask = bench::BlockingStation::wire(u"18|"_s);
    const auto start = Clock::now();
    const bool answered = station.ask(ask, DefaultUserCode);
    trips.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    return answered;
}

void StationDuringCompaction(benchmark::State& state)
{
    test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
    bool set = false;
    const int asked = qEnvironmentVariableIntValue("OV_BENCH_BILLS", &set);
    const int bills = set && asked > 0 ? asked : DefaultBills;
    if (!server.start() || !server.terminate() || !server.runSql(BulkBills.arg(bills)) || !server.start()) {
        state.SkipWithError("the server did not start with the bills");
        return;
    }
    bench::BlockingStation station(server.tcpPort());
    const QByteArray hello = bench::BlockingStation::wire(u"5|BENCH|BENCH-PC|127.0.0.1|Linux|"_s);
    if (!station.connected() || !station.ask(hello, SettingsCode)) {
        state.SkipWithError("the station did not register");
        return;
    }
    for (auto _ : state) {
        RoundTrips idle;
        bool answered = true;
        for (int i = 0; i < AnchorSamples; ++i)
            answered = timedAsk(station, idle) && answered;

        RoundTrips during;
        std::atomic<bool> done{false};
        QString said;
        double compactionMs = 0;
        std::thread console([&] {
            rpc::ObjectClient client;
            client.setCallTimeout(600000);
            const auto start = Clock::now();
            if (client.connectToServer(server.socketPath(), server.accessCode())) {
                const DispatchResult created = client.create(u"OVServer2004.OVConnection"_s);
                const DispatchResult result =
                    created.ok() ? created.value().asObject()->call(u"CompactRepairDatabase"_s) : created;
                said = result.ok() ? result.value().asString() : result.error().description;
            }
            compactionMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            done = true;
        });
        while (!done)
            answered = timedAsk(station, during) && answered;
        console.join();
        if (!answered || said.contains(u'\r') || said.isEmpty())
            state.SkipWithError(qPrintable(u"a round trip went unanswered or the compaction failed: "_s + said));
        state.counters["during_longest_ms"] = during.longest();
        state.counters["during_median_ms"] = during.median();
        state.counters["anchor_longest_ms"] = idle.longest();
        state.counters["anchor_median_ms"] = idle.median();
        state.counters["compaction_ms"] = compactionMs;
        std::printf("during the compaction (%.0f ms, %zu round trips): median %.3f ms, longest %.3f ms (aim: under "
                    "%.0f ms) | anchor, no compaction: median %.3f ms, longest %.3f ms\n",
                    compactionMs, during.ms.size(), during.median(), during.longest(), AimMs, idle.median(),
                    idle.longest());
        std::fflush(stdout);
    }
    server.terminate();
}

BENCHMARK(StationDuringCompaction)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
