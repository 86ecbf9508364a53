// What one statement of a page costs in its script engine, in-process: a
// script running 1,000 `cnn.Execute('SELECT 1 AS one')('one')` through the
// bridge, as a page does, with and without its engine's collector; and what
// the engine allocates for each statement (its collector held off). Beside
// them, in the same run, the anchor: Python's sqlite3 running the same loop
// without its statement cache over the same file. Each figure is the median
// of a few rounds; bench_page_costs measures the same loop in a page of the
// real server.
#include "bench/PythonStatementLoop.h"
#include "server/datastore/OVdb.h"
#include "server/host/pages/engine/ScriptBridge.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempFolder.h"

#include <QElapsedTimer>
#include <QJSEngine>

#include <private/qv4engine_p.h>
#include <private/qv4mm_p.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace ov;
using namespace Qt::StringLiterals;

constexpr int Statements = 1000;
constexpr int Rounds = 7;

const QString Loop = uR"((function (cnn) {
    var n = 0;
    for (var i = 0; i < %1; ++i) n += cnn.Execute('SELECT 1 AS one')('one');
    return n;
}))"_s.arg(Statements);

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// One round of the loop in a fresh engine, as a page's: its time, and what
// the engine allocated for it when its collector is held off.
struct Round {
    double ms = 0;
    double bytes = 0;
    bool right = false;
};

Round runLoop(const OVdbPtr& db, bool collect)
{
    QJSEngine engine;
    ScriptBridge bridge(engine);
    QV4::MemoryManager* memory = engine.handle()->memoryManager;
    const QJSValue loop = engine.evaluate(Loop);
    const QJSValue cnn = bridge.wrap(db->cnn);
    memory->runGC();
    memory->gcBlocked = !collect;
    const std::size_t before = memory->getUsedMem() + memory->getLargeItemsMem() + memory->unmanagedHeapSize;
    QElapsedTimer timer;
    timer.start();
    const QJSValue n = loop.call({cnn});
    Round round;
    round.ms = double(timer.nsecsElapsed()) / 1e6;
    round.bytes = double(memory->getUsedMem() + memory->getLargeItemsMem() + memory->unmanagedHeapSize - before);
    round.right = n.toInt() == Statements;
    memory->gcBlocked = false;
    bridge.release();
    return round;
}

void StatementCosts(benchmark::State& state)
{
    test::useQtApplication();
    test::TempFolder folder;
    const Expected<OVdbPtr> opened = OVdb::openProgramDatabase();
    if (!opened) {
        state.SkipWithError("no database");
        return;
    }
    const OVdbPtr db = *opened;
    const QString file = folder.file(QString::fromLatin1(OVdb::DatabaseFileName));
    for (auto _ : state) {
        std::vector<double> withCollector, without, bytes, python;
        bool right = true;
        for (int round = 0; round < Rounds; ++round) {
            const Round collected = runLoop(db, true);
            const Round held = runLoop(db, false);
            withCollector.push_back(collected.ms);
            without.push_back(held.ms);
            bytes.push_back(held.bytes / Statements);
            python.push_back(bench::pythonStatementLoopMs(file, Statements));
            right = right && collected.right && held.right;
        }
        std::printf("%d statements  in the engine %7.1f ms (%5.1f times Python's)   its collector held off %7.1f ms"
                    "   engine bytes a statement %7.0f   Python's loop %5.1f ms%s\n",
                    Statements, median(withCollector), median(withCollector) / median(python), median(without),
                    median(bytes), median(python), right ? "" : "   THE LOOP READ OTHER VALUES");
        std::fflush(stdout);
        state.counters["engine_ms"] = median(withCollector);
        state.counters["without_collector_ms"] = median(without);
        state.counters["bytes_a_statement"] = median(bytes);
        state.counters["python_ms"] = median(python);
    }
}

BENCHMARK(StatementCosts)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
