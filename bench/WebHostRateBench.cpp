// Requests per second of the web host over loopback, each beside the same-run
// rate of a minimal responder (one thread, a fixed 200 with 64 bytes) asked by
// the same load client: a static file of 64 bytes and a trivial page, with 1
// and with 16 keep-alive clients. Each case is measured in a few rounds, the
// anchor and the server in turns, and the median round counts. The server's
// answers are printed too: with a profiler's count of its instructions they
// give the instructions per request.
#include "bench/KeepAliveRate.h"
#include "bench/MinimalResponder.h"
#include "common/settings/FileChangeStamp.h"
#include "tests/support/ServerUnderTest.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using namespace ov;
using namespace Qt::StringLiterals;

constexpr int Rounds = 3;
constexpr auto Duration = std::chrono::milliseconds(2000);
constexpr int ProfiledEndMs = 60000;
constexpr int SettleMarginMs = 500;
// A folder served to anyone, as workstations load their advertisements.
constexpr char StaticTarget[] = "/ads/rate.txt";
constexpr char PageTarget[] = "/ads/rate.asp";

struct Case {
    const char* name;
    const char* target;
    int clients;
    double aim; // the least share of the anchor
};

constexpr Case Cases[] = {
    {"static_1", StaticTarget, 1, 0.5},
    {"static_16", StaticTarget, 16, 0.33},
    {"page_1", PageTarget, 1, 0.2},
    {"page_16", PageTarget, 16, 0.0},
};

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void WebHostRate(benchmark::State& state, const Case& c)
{
    // OV_RATE_SERVER names another program to start instead, such as a script
    // that runs the server under a profiler.
    test::ServerUnderTest server(qEnvironmentVariable("OV_RATE_SERVER", QStringLiteral(OV_SERVER_PROGRAM)));
    QDir().mkpath(server.file(u"html/ads"_s));
    if (!writeFile(server.file(u"html/ads/rate.txt"_s), QByteArray(bench::MinimalResponder::BodyBytes, 'x')) ||
        !writeFile(server.file(u"html/ads/rate.asp"_s), "<%= 1 %>\n")) {
        state.SkipWithError("the web root could not be written");
        return;
    }
    // The files and folders of a web root in use have stood for a while: the
    // server trusts what it found there only after a change has settled.
    std::this_thread::sleep_for(std::chrono::milliseconds(FileChangeStamp::SettleMs + SettleMarginMs));
    const bench::MinimalResponder anchor;
    if (!server.start() || anchor.port() == 0) {
        state.SkipWithError("the server or the anchor did not start");
        return;
    }
    for (auto _ : state) {
        std::vector<double> anchors;
        std::vector<double> ours;
        long long failures = 0;
        long long answers = 0;
        for (int round = 0; round < Rounds; ++round) {
            const auto bare = bench::measureRate(anchor.port(), StaticTarget, c.clients, Duration);
            const auto served = bench::measureRate(server.httpPort(), c.target, c.clients, Duration);
            anchors.push_back(bare.requestsPerSecond);
            ours.push_back(served.requestsPerSecond);
            failures += bare.failures + served.failures;
            answers += served.answers;
        }
        const double anchorRate = median(anchors);
        const double ourRate = median(ours);
        const double ratio = anchorRate > 0 ? ourRate / anchorRate : 0;
        std::printf("%-10s anchor %8.0f/s  server %8.0f/s  ratio %5.3f (aim %4.2f)  failures %lld  server answers %lld\n",
                    c.name, anchorRate, ourRate, ratio, c.aim, failures, answers);
        std::fflush(stdout);
        state.counters["anchor_per_s"] = anchorRate;
        state.counters["server_per_s"] = ourRate;
        state.counters["ratio"] = ratio;
        state.counters["aim"] = c.aim;
        state.counters["failures"] = double(failures);
    }
    // Ended as a service manager ends it, so that a profiler around it can write its figures.
    server.terminate(ProfiledEndMs);
}

BENCHMARK_CAPTURE(WebHostRate, static_1, Cases[0])->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(WebHostRate, static_16, Cases[1])->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(WebHostRate, page_1, Cases[2])->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(WebHostRate, page_16, Cases[3])->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
