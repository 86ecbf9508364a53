// The round trip of a workstation's request to the real server on loopback,
// beside the same client's round trip through a minimal echo server in the
// same run (samples of the two in turns): the default user asked for (18,
// answered by 17 on a registered connection) and a hello on a new connection
// (5, answered by the settings, 35), both as whole messages; then a hello
// whose last field is not closed by "|", which may still go on and so waits
// for the rest of itself before it is read. The client is a plain blocking
// socket that writes one message per send, as a station's program does.
// The answer to a hello leaves when the loop next comes round, after the
// event-log row of the connect has been committed with a sync to the disk:
// that sync is part of its figure, and the first hello of a station also
// writes the station's row.
#include "bench/AnchorTimer.h"
#include "bench/BlockingStation.h"
#include "bench/MinimalResponder.h"
#include "server/sessions/sockcomm.h"
#include "tests/support/FakeWorkstation.h"
#include "tests/support/ServerUnderTest.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace ov;
using namespace Qt::StringLiterals;

constexpr int WarmUpRounds = 20;
constexpr double AimUs = 1000; // above the anchor
constexpr int DefaultUserCode = 17;
constexpr int AskDefaultUserCode = 18;
constexpr int HelloCode = 5;
constexpr int SettingsCode = 35;

QByteArray hello(int number, bool closed)
{
    const QString name = u"BENCH-%1"_s.arg(number, 4, 10, QChar(u'0'));
    return bench::BlockingStation::wire(u"5|%1|%1-PC|127.0.0.1|Linux"_s.arg(name) + (closed ? u"|"_s : QString()));
}

struct Figures {
    double serverUs;
    double anchorUs;
};

Figures reported(benchmark::State& state, const bench::AnchorTimer& timer)
{
    timer.report(state);
    const Figures figures{state.counters["median_us"], state.counters["anchor_us"]};
    state.counters["difference_us"] = figures.serverUs - figures.anchorUs;
    return figures;
}

void print(const char* name, const Figures& f, bool aimed)
{
    std::printf("%-16s anchor %9.1f us  server %9.1f us  difference %9.1f us", name, f.anchorUs, f.serverUs,
                f.serverUs - f.anchorUs);
    if (aimed)
        std::printf("  (aim: under %.0f us)", AimUs);
    std::printf("\n");
    std::fflush(stdout);
}

bool startBoth(benchmark::State& state, test::ServerUnderTest& server, const bench::MinimalResponder& echo)
{
    if (server.start() && echo.port() != 0)
        return true;
    state.SkipWithError("the server or the echo server did not start");
    return false;
}

// 18 -> 17 on one registered connection, again and again.
void StationDefaultUser(benchmark::State& state)
{
    test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
    const bench::MinimalResponder echo(bench::MinimalResponder::echo);
    if (!startBoth(state, server, echo))
        return;
    bench::BlockingStation station(server.tcpPort());
    bench::BlockingStation anchorStation(echo.port());
    const QByteArray ask = bench::BlockingStation::wire(u"18|"_s);
    if (!station.connected() || !anchorStation.connected() || !station.ask(hello(0, true), SettingsCode)) {
        state.SkipWithError("the station did not register");
        return;
    }
    for (int i = 0; i < WarmUpRounds; ++i) {
        if (!station.ask(ask, DefaultUserCode) || !anchorStation.ask(ask, AskDefaultUserCode)) {
            state.SkipWithError("a request went unanswered");
            return;
        }
    }
    for (auto _ : state) {
        bench::AnchorTimer timer;
        bool answered = true;
        for (int i = 0; i < state.range(0); ++i) {
            timer.subject([&] { answered = station.ask(ask, DefaultUserCode) && answered; });
            timer.anchor([&] { answered = anchorStation.ask(ask, AskDefaultUserCode) && answered; });
        }
        if (!answered)
            state.SkipWithError("a request went unanswered");
        print("18 -> 17", reported(state, timer), true);
    }
    server.terminate();
}

enum class HelloKind {
    Known, // a station the server has met before comes back on a new connection
    First, // a station never met before: its row is written (durably) before the answer
    Open, // a known station whose hello does not close its last field with "|"
};

// Every station the server has met once, its connection since closed, as
// before a wave of reconnects.
bool meetStations(std::uint16_t port, int count)
{
    for (int number = 1; number <= count; ++number) {
        bench::BlockingStation station(port);
        if (!station.connected() || !station.ask(hello(number, true), SettingsCode))
            return false;
    }
    return true;
}

// A hello on a connection of its own, each under a station name of its own;
// the connections stay open until the end.
void StationHello(benchmark::State& state, HelloKind kind)
{
    constexpr int SettleMs = 1000; // the server has handled the closes of the first meetings
    // Each hello meets a server done with the one before, its event-log row
    // committed and the station's old connection closed.
    constexpr auto HelloSpacing = std::chrono::milliseconds(20);
    test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
    const bench::MinimalResponder echo(bench::MinimalResponder::echo);
    if (!startBoth(state, server, echo))
        return;
    const int samples = static_cast<int>(state.range(0));
    if (kind != HelloKind::First) {
        if (!meetStations(server.tcpPort(), samples)) {
            state.SkipWithError("the stations did not register");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(SettleMs));
    }
    std::vector<std::unique_ptr<bench::BlockingStation>> stations;
    for (auto _ : state) {
        bench::AnchorTimer timer;
        bool answered = true;
        for (int number = 1; number <= samples; ++number) {
            const QByteArray message = hello(number, kind != HelloKind::Open);
            bench::BlockingStation* station = stations.emplace_back(std::make_unique<bench::BlockingStation>(server.tcpPort())).get();
            bench::BlockingStation* anchorStation = stations.emplace_back(std::make_unique<bench::BlockingStation>(echo.port())).get();
            timer.subject([&] { answered = station->ask(message, SettingsCode) && answered; });
            timer.anchor([&] { answered = anchorStation->ask(message, HelloCode) && answered; });
            std::this_thread::sleep_for(HelloSpacing);
        }
        if (!answered)
            state.SkipWithError("a hello went unanswered");
        const char* names[] = {"hello -> 35", "first hello -> 35", "open hello -> 35"};
        print(names[static_cast<int>(kind)], reported(state, timer), kind == HelloKind::Known);
    }
    stations.clear();
    server.terminate();
}

BENCHMARK(StationDefaultUser)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StationHello, known, HelloKind::Known)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StationHello, first, HelloKind::First)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StationHello, open, HelloKind::Open)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
