#include "common/automation/Conversions.h"
#include "common/automation/Currency.h"

#include <benchmark/benchmark.h>

namespace {

void convertDoubleToCurrency(benchmark::State& state)
{
    double value = 0.12345;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ov::Currency::fromDouble(value));
        value += 0.0001;
    }
}
BENCHMARK(convertDoubleToCurrency);

void formatStandardMoney(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ov::formatStandard(1234.5678));
}
BENCHMARK(formatStandardMoney);

} // namespace
