#include "bench/AnchorTimer.h"

#include "common/settings/ProgramFolder.h"
#include "common/settings/RegistryModule.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace Qt::StringLiterals;
using namespace ov;

constexpr int Rows = 500;

SettingsSection coordinates(int offset)
{
    SettingsSection values;
    for (int row = 0; row < Rows; ++row)
        values.set(u"PC%1"_s.arg(row), QString::number(row * 15 + offset));
    return values;
}

// The icon positions of 500 workstations saved and read back as the list's
// layout does it (each section in one access), beside one single-value write
// and one single-value read of the same settings file.
void listLayoutOf500Rows(benchmark::State& state)
{
    QTemporaryDir folder;
    ProgramFolder::setPath(folder.path());
    const SettingsSection tops = coordinates(0);
    const SettingsSection lefts = coordinates(7);
    RegistryModule::SaveRegSection(u"wsViewPositionTop0"_s, tops);
    RegistryModule::SaveRegSection(u"wsViewPositionLeft0"_s, lefts);

    bench::AnchorTimer timer;
    for (auto _ : state) {
        timer.subject([&] {
            RegistryModule::SaveRegSection(u"wsViewPositionTop0"_s, tops);
            RegistryModule::SaveRegSection(u"wsViewPositionLeft0"_s, lefts);
            RegistryModule::SaveRegSetting(u"wsView"_s, u"LastView"_s, u"0"_s);
            benchmark::DoNotOptimize(RegistryModule::GetRegSection(u"wsViewPositionTop0"_s));
            benchmark::DoNotOptimize(RegistryModule::GetRegSection(u"wsViewPositionLeft0"_s));
        });
        timer.anchor([&] {
            RegistryModule::SaveRegSetting(u"wsView"_s, u"LastView"_s, u"0"_s);
            benchmark::DoNotOptimize(RegistryModule::GetRegSetting(u"wsView"_s, u"LastView"_s, u"3"_s));
        });
    }
    timer.report(state);
}
BENCHMARK(listLayoutOf500Rows)->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace
