// The timer round in which 500 billing workstations charge their minute: every
// bill row and computer-use line rewritten, committed once for the round.
#include "tests/support/BillingFixture.h"

#include "server/hub/OVWorkstations.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int Stations = 500;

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
    for (auto _ : state) {
        state.PauseTiming();
        const auto first = f.hub->Item(QStringLiteral("ws0"));
        while ((first->tickCounter() + 1) % ov::OVWorkstation::TicksPerMinute != 0) {
            const ov::StoreRoundScope round(*f.context.writeRound);
            f.hub->tickAll();
        }
        state.ResumeTiming();
        const ov::StoreRoundScope round(*f.context.writeRound);
        f.hub->tickAll();
    }
    state.counters["minutes"] = static_cast<double>(f.billOf("ws0")->ElapsedTime());
}

} // namespace

BENCHMARK(MinutePassOf500BillingWorkstations)->Unit(benchmark::kMillisecond)->Iterations(20);
