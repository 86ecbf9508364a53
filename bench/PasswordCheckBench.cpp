// The refusal of a wrong password beside the refusal of a name without a row
// (the stand-in), in turns within one run: the ratio near 1 is what keeps
// the answer time from telling which names exist or what their rows hold.
#include "bench/AnchorTimer.h"
#include "common/security/PasswordHash.h"

#include <benchmark/benchmark.h>

namespace {

using ov::PasswordHash;

void refuse(benchmark::State& state, const QString& stored)
{
    ov::bench::AnchorTimer timer;
    for (auto _ : state) {
        timer.subject([&] { benchmark::DoNotOptimize(PasswordHash::check(stored, QStringLiteral("wrong"))); });
        timer.anchor([] { benchmark::DoNotOptimize(PasswordHash::check(PasswordHash::standIn(), QStringLiteral("wrong"))); });
    }
    timer.report(state);
}

void refuseHashedRow(benchmark::State& state) { refuse(state, PasswordHash::hash(QStringLiteral("Secret"))); }
void refuseClearRow(benchmark::State& state) { refuse(state, QStringLiteral("Secret")); }
void refuseEmptyRow(benchmark::State& state) { refuse(state, QString()); }

BENCHMARK(refuseHashedRow)->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(refuseClearRow)->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(refuseEmptyRow)->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace
