// A thousand workstations reconnect at once, as after a restart of the cafe's
// switch: the real server on loopback, one console registered through the
// local socket; before it, the same thousand connect for the first time, with
// figures of their own (first_...). Reports the time until every workstation has its settings
// (message 35), the longest answer of the server to a probe call made every
// couple of milliseconds from a thread of its own meanwhile (the longest its
// event loop was held up, give or take one round trip), and the server's
// resident memory with the thousand connected.
//
// The thousand are Qt sockets on this program's event loop in the first
// benchmark, and plain sockets driven from threads of their own in the second
// (BM_ThousandRawWorkstationsReconnect), which connect as fast as the machine
// allows and so meet the server's accept queue as a switch's restart does.
// That one also reports the kernel's count of connection requests dropped at
// a full accept queue (listen_overflows) during each storm; the count is the
// machine's, so other programs' listeners add to it.
//
// The server program is the one built beside this benchmark, or the one named
// by OV_BENCH_SERVER (to measure another build the same way).
#include "bench/ProcessStatus.h"
#include "bench/RawWorkstationStorm.h"
#include "common/automation/Conversions.h"
#include "common/rpc/ObjectClient.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeWorkstation.h"
#include "tests/support/ServerUnderTest.h"

#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace ov;
using namespace Qt::StringLiterals;

constexpr int Workstations = 1000;
constexpr int WaitMs = 120000;
constexpr auto ProbeInterval = std::chrono::milliseconds(2);
// Threads driving the plain sockets of the raw storm.
constexpr int RawStormThreads = 4;

QString serverProgram()
{
    const QString chosen = qEnvironmentVariable("OV_BENCH_SERVER");
    return chosen.isEmpty() ? QStringLiteral(OV_SERVER_PROGRAM) : chosen;
}

// The console's callback object: counts the connect reports and keeps the
// size of the largest status document it was handed.
class CountingConsole : public Dispatch {
public:
    QString typeName() const override { return u"csControlObject"_s; }
    QStringList memberNames() const override { return {}; }
    DispatchResult invoke(const QString& member, CallKind kind, Arguments& args) override
    {
        if (member.compare(u"csName"_s, Qt::CaseInsensitive) == 0) {
            if (kind == CallKind::PropertyLet)
                name = textOf(args.back());
            return DispatchResult(Variant(name));
        }
        if (member == u"NewConnect"_s && args.size() == 2) {
            ++connects;
            largestDocument = std::max(largestDocument, textOf(args[1]).size());
        }
        return DispatchResult();
    }
    QString name;
    int connects = 0;
    qsizetype largestDocument = 0;
};

// Calls a cheap member of the hub over and over from its own connection and
// thread, keeping the longest answer.
class Probe {
public:
    Probe(QString socketPath, QString accessCode)
        : thread_([this, path = std::move(socketPath), code = std::move(accessCode)] { run(path, code); })
    {
    }
    ~Probe()
    {
        stop_ = true;
        thread_.join();
    }
    void startMeasuring() { measuring_ = true; }
    void stopMeasuring() { measuring_ = false; }
    // The longest answer since the last take.
    double takeLongestMs() { return static_cast<double>(longestUs_.exchange(0)) / 1000.0; }
    bool ready() const { return ready_; }

private:
    void run(const QString& path, const QString& code)
    {
        rpc::ObjectClient client;
        if (!client.connectToServer(path, code))
            return;
        const DispatchPtr connection = client.create(u"OVServer2004.OVConnection"_s).value().asObject();
        const DispatchPtr hub =
            connection ? connection->call(u"Workstations"_s, {Variant(code)}).value().asObject() : nullptr;
        if (!hub)
            return;
        ready_ = true;
        while (!stop_) {
            const auto start = std::chrono::steady_clock::now();
            hub->get(u"Count"_s);
            const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now() - start).count();
            if (measuring_)
                longestUs_ = std::max<long long>(longestUs_, took);
            std::this_thread::sleep_for(ProbeInterval);
        }
    }

    std::atomic<bool> stop_{false};
    std::atomic<bool> ready_{false};
    std::atomic<bool> measuring_{false};
    std::atomic<long long> longestUs_{0};
    std::thread thread_;
};

double residentMegabytes(qint64 pid)
{
    const qint64 kb = bench::processStatusKb(pid);
    return kb < 0 ? 0 : kb / 1024.0;
}

// User and system time the process has used so far.
double cpuSeconds(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The fields after the command name, which is in parentheses: utime and stime are the 12th and 13th.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return (fields[11].toDouble() + fields[12].toDouble()) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

bool everyoneHasSettings(const std::vector<std::unique_ptr<test::FakeWorkstation>>& clients)
{
    return std::all_of(clients.begin(), clients.end(),
                       [](const auto& c) { return !c->receivedWithCode(35).isEmpty(); });
}

struct StormFigures {
    double allAnsweredMs = -1; // -1: not every workstation was answered in time
    double consoleHeardAllMs = 0;
    double longestStallMs = 0;
    double serverCpuMs = 0;
    double residentMegabytes = 0;
};

// The thousand connect at once and say hello as soon as each connection
// stands; figures until every one has its settings and the console heard of
// every one. The clients stay connected until `clients` is cleared.
StormFigures storm(const test::ServerUnderTest& server, Probe& probe, const CountingConsole& console,
                   std::vector<std::unique_ptr<test::FakeWorkstation>>& clients)
{
    const int connectsBefore = console.connects;
    const double cpuBefore = cpuSeconds(server.processId());
    QElapsedTimer elapsed;
    probe.startMeasuring();
    elapsed.start();
    for (int i = 1; i <= Workstations; ++i) {
        clients.push_back(std::make_unique<test::FakeWorkstation>(server.tcpPort()));
        clients.back()->beginConnect();
    }
    std::vector<bool> greeted(Workstations, false);
    test::runEventsUntil([&] {
        bool all = true;
        for (int i = 0; i < Workstations; ++i) {
            if (!greeted[i] && clients[i]->isConnected()) {
                clients[i]->hello(u"PC%1"_s.arg(i + 1, 4, 10, QChar(u'0')));
                greeted[i] = true;
            }
            all = all && greeted[i];
        }
        return all;
    }, WaitMs);
    StormFigures figures;
    if (test::runEventsUntil([&] { return everyoneHasSettings(clients); }, WaitMs))
        figures.allAnsweredMs = static_cast<double>(elapsed.elapsed());
    test::runEventsUntil([&] { return console.connects - connectsBefore >= Workstations; }, WaitMs);
    figures.consoleHeardAllMs = static_cast<double>(elapsed.elapsed());
    probe.stopMeasuring();
    figures.longestStallMs = probe.takeLongestMs();
    figures.serverCpuMs = (cpuSeconds(server.processId()) - cpuBefore) * 1000;
    figures.residentMegabytes = residentMegabytes(server.processId());
    return figures;
}

void report(benchmark::State& state, const char* prefix, const StormFigures& figures)
{
    const std::string p(prefix);
    state.counters[p + "all_answered_ms"] = figures.allAnsweredMs;
    state.counters[p + "console_heard_all_ms"] = figures.consoleHeardAllMs;
    state.counters[p + "longest_stall_ms"] = figures.longestStallMs;
    state.counters[p + "server_cpu_ms"] = figures.serverCpuMs;
    state.counters[p + "rss_1000_mb"] = figures.residentMegabytes;
}

// The real server with one console registered through the local socket and
// the probe calling the hub from a thread of its own.
class ServerWithConsole {
public:
    ServerWithConsole() : server(serverProgram()) {}

    // An empty text, or what went wrong.
    std::string start()
    {
        if (!server.start())
            return "the server did not start";
        if (consoleLink.connectToServer(server.socketPath(), server.accessCode())) {
            const DispatchPtr connection = consoleLink.create(u"OVServer2004.OVConnection"_s).value().asObject();
            hub = connection ? connection->call(u"Workstations"_s, {Variant(server.accessCode())}).value().asObject()
                             : nullptr;
        }
        if (!hub || !hub->call(u"ConnectControl"_s, {Variant(DispatchPtr(console))}).ok())
            return "no console";
        probe = std::make_unique<Probe>(server.socketPath(), server.accessCode());
        test::runEventsUntil([&] { return probe->ready(); }, WaitMs);
        return {};
    }

    // After the workstations dropped: until the hub has let every one go; false when the console was let go.
    bool waitUntilNoneConnected()
    {
        test::runEventsUntil([&] {
            const DispatchResult count = hub->get(u"Count"_s);
            return !count.ok() || textOf(count.value()) == u"0"_s;
        }, WaitMs);
        return consoleLink.isConnected();
    }

    test::ServerUnderTest server;
    rpc::ObjectClient consoleLink;
    std::shared_ptr<CountingConsole> console = std::make_shared<CountingConsole>();
    DispatchPtr hub;
    std::unique_ptr<Probe> probe;
};

// First the thousand connect for the first time (the server registers each
// new workstation in its store); they all drop, and then the same thousand
// connect again at once, as after a restart of the cafe's switch. The
// iteration time is the reconnect's.
void BM_ThousandWorkstationsReconnect(benchmark::State& state)
{
    test::useQtApplication();
    for (auto _ : state) {
        ServerWithConsole setup;
        if (const std::string failure = setup.start(); !failure.empty()) {
            state.SkipWithError(failure.c_str());
            return;
        }
        state.counters["rss_idle_mb"] = residentMegabytes(setup.server.processId());

        std::vector<std::unique_ptr<test::FakeWorkstation>> clients;
        report(state, "first_", storm(setup.server, *setup.probe, *setup.console, clients));
        clients.clear();
        if (!setup.waitUntilNoneConnected()) {
            state.SkipWithError("the console was let go");
            return;
        }

        const StormFigures again = storm(setup.server, *setup.probe, *setup.console, clients);
        report(state, "", again);
        state.counters["largest_document_kchars"] = static_cast<double>(setup.console->largestDocument) / 1000.0;
        // 0 when the server let the console go during the storm (it fell too far behind).
        state.counters["console_kept"] = setup.consoleLink.isConnected() ? 1 : 0;
        state.SetIterationTime(std::max(again.allAnsweredMs, 0.0) / 1000.0);
        clients.clear();
        setup.server.terminate();
    }
}
BENCHMARK(BM_ThousandWorkstationsReconnect)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The kernel's counts of connection requests it dropped because a listening
// socket's accept queue was full (ListenOverflows) and of all it dropped at a
// listener (ListenDrops), machine-wide.
struct ListenQueueCounts {
    double overflows = 0;
    double drops = 0;
};

ListenQueueCounts listenQueueCounts()
{
    QFile file(u"/proc/net/netstat"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Pairs of lines: "TcpExt: <names>" and "TcpExt: <values>".
    const QList<QByteArray> lines = file.readAll().split('\n');
    ListenQueueCounts counts;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].startsWith("TcpExt:") || !lines[i + 1].startsWith("TcpExt:"))
            continue;
        const QList<QByteArray> names = lines[i].simplified().split(' ');
        const QList<QByteArray> values = lines[i + 1].simplified().split(' ');
        for (qsizetype n = 1; n < std::min(names.size(), values.size()); ++n) {
            if (names[n] == "ListenOverflows")
                counts.overflows = values[n].toDouble();
            else if (names[n] == "ListenDrops")
                counts.drops = values[n].toDouble();
        }
        break;
    }
    return counts;
}

std::vector<QByteArray> rawHellos()
{
    std::vector<QByteArray> hellos;
    for (int i = 1; i <= Workstations; ++i)
        hellos.push_back(test::FakeWorkstation::helloBytes(u"PC%1"_s.arg(i, 4, 10, QChar(u'0'))));
    return hellos;
}

// The thousand on plain sockets, connecting as fast as the machine allows (see
// RawWorkstationStorm); the figures go under the prefix. The connections stay
// open while `storm` lives.
void rawStorm(benchmark::State& state, const char* prefix, ServerWithConsole& setup,
              std::unique_ptr<bench::RawWorkstationStorm>& storm)
{
    const int connectsBefore = setup.console->connects;
    const ListenQueueCounts queueBefore = listenQueueCounts();
    QElapsedTimer elapsed;
    setup.probe->startMeasuring();
    elapsed.start();
    storm = std::make_unique<bench::RawWorkstationStorm>(setup.server.tcpPort(), rawHellos(), RawStormThreads);
    storm->start(WaitMs);
    // The console's reports come in on this thread's event loop meanwhile.
    test::runEventsUntil([&] { return storm->finished(); }, WaitMs + 1000);
    const bench::RawWorkstationStorm::Figures figures = storm->figures();
    // The console hears of those the server answered.
    test::runEventsUntil([&] { return setup.console->connects - connectsBefore >= figures.answered; }, WaitMs);
    const double consoleHeardAllMs = static_cast<double>(elapsed.elapsed());
    setup.probe->stopMeasuring();
    const ListenQueueCounts queueAfter = listenQueueCounts();
    const std::string p(prefix);
    state.counters[p + "all_answered_ms"] = figures.allAnsweredMs;
    state.counters[p + "median_ms"] = figures.medianMs;
    state.counters[p + "slowest_ms"] = figures.slowestMs;
    state.counters[p + "failed"] = figures.failed;
    state.counters[p + "connect_median_ms"] = figures.connectsMedianMs;
    state.counters[p + "connects_over_1s"] = figures.connectsOverOneSecond;
    state.counters[p + "console_heard_all_ms"] = consoleHeardAllMs;
    state.counters[p + "longest_stall_ms"] = setup.probe->takeLongestMs();
    state.counters[p + "listen_overflows"] = queueAfter.overflows - queueBefore.overflows;
    state.counters[p + "listen_drops"] = queueAfter.drops - queueBefore.drops;
}

// The same first connect and reconnect, the thousand on plain sockets.
void BM_ThousandRawWorkstationsReconnect(benchmark::State& state)
{
    test::useQtApplication();
    for (auto _ : state) {
        ServerWithConsole setup;
        if (const std::string failure = setup.start(); !failure.empty()) {
            state.SkipWithError(failure.c_str());
            return;
        }
        std::unique_ptr<bench::RawWorkstationStorm> storm;
        rawStorm(state, "first_", setup, storm);
        storm.reset();
        if (!setup.waitUntilNoneConnected()) {
            state.SkipWithError("the console was let go");
            return;
        }
        rawStorm(state, "", setup, storm);
        state.counters["console_kept"] = setup.consoleLink.isConnected() ? 1 : 0;
        state.SetIterationTime(std::max(state.counters["all_answered_ms"].value, 0.0) / 1000.0);
        storm.reset();
        setup.server.terminate();
    }
}
BENCHMARK(BM_ThousandRawWorkstationsReconnect)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
