// Pages of the real server over loopback: 8 clients at once ask for a small
// page that reads the hub's Count and writes the status document of 500
// connected workstations. The anchor is a static file of the same size class
// asked of the same server in the same run. The server runs its pages on a
// pool of workers, each with its script engine reused from page to page; the
// second benchmark measures, in-process, what a fresh engine per request would
// add to every page: building the engines with their bridges and compiling
// the page.
#include "bench/LoopbackLoad.h"
#include "common/settings/FileChangeStamp.h"
#include "server/host/pages/workers/PageEngine.h"
#include "server/host/web/WebHost.h"
#include "server/host/web/WebRequest.h"
#include "server/host/web/WebResponse.h"
#include "tests/support/FakeWorkstation.h"
#include "tests/support/RawHttpClient.h"
#include "tests/support/ServerUnderTest.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

using namespace ov;
using namespace Qt::StringLiterals;

constexpr int Clients = 8;
constexpr int RequestsPerClient = 100;
constexpr int Workstations = 500;

// The pages of a web root in use have stood for a while: the page engine
// keeps a page compiled only once its last change has settled.
void letThePagesSettle()
{
    constexpr int MarginMs = 500;
    std::this_thread::sleep_for(std::chrono::milliseconds(FileChangeStamp::SettleMs + MarginMs));
}

void report(benchmark::State& state, const std::string& name, const bench::LoadFigures& figures)
{
    state.counters[name + "_p50_ms"] = figures.p50;
    state.counters[name + "_p95_ms"] = figures.p95;
    state.counters[name + "_max_ms"] = figures.max;
    state.counters[name + "_failures"] = figures.failures;
}

std::vector<std::unique_ptr<test::FakeWorkstation>> connectWorkstations(const test::ServerUnderTest& server)
{
    std::vector<std::unique_ptr<test::FakeWorkstation>> workstations;
    for (int i = 1; i <= Workstations; ++i) {
        auto workstation = std::make_unique<test::FakeWorkstation>(server.tcpPort());
        workstation->connectToServer();
        workstation->hello(u"PC%1"_s.arg(i, 4, 10, QChar(u'0')));
        workstations.push_back(std::move(workstation));
    }
    test::runEventsUntil(
        [&] {
            return std::all_of(workstations.begin(), workstations.end(),
                               [](const auto& w) { return !w->receivedWithCode(35).isEmpty(); });
        },
        bench::LoopbackLoad::WaitMs);
    return workstations;
}

void StatusPageUnderLoad(benchmark::State& state)
{
    test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
    QDir().mkpath(server.file(u"html/ovt"_s));
    for (const QString& name : {u"status.asp"_s, u"static.txt"_s})
        QFile::copy(QStringLiteral(OV_BENCH_PAGES) + u'/' + name, server.file(u"html/ovt/"_s + name));
    letThePagesSettle();
    if (!server.start()) {
        state.SkipWithError("the server did not start");
        return;
    }
    const auto workstations = connectWorkstations(server);
    for (auto _ : state) {
        const auto anchor = bench::LoopbackLoad::measure(server.httpPort(), "/ovt/static.txt", Clients, RequestsPerClient);
        const auto page = bench::LoopbackLoad::measure(server.httpPort(), "/ovt/status.asp", Clients, RequestsPerClient);
        // One client alone: the time the server spends on one page.
        const auto alone = bench::LoopbackLoad::measure(server.httpPort(), "/ovt/status.asp", 1, RequestsPerClient);
        report(state, "anchor_static_file", anchor);
        report(state, "status_page", page);
        report(state, "status_page_one_client", alone);
    }
    state.counters["workstations"] = double(workstations.size());
    // What one answer holds: the document of every workstation.
    const auto sample = test::RawHttpClient::exchange(server.httpPort(), "GET", "/ovt/status.asp");
    state.counters["status_page_bytes"] = sample ? double(sample->body.size()) : 0;
    state.counters["status_page_workstation_elements"] = sample ? double(sample->body.count("<Workstation>")) : 0;
}

// Runs the page and waits for its answer, which a worker of the engine gives back through the loop.
QByteArray answered(PageEngine& engine, const QString& path)
{
    const auto request =
        std::make_shared<WebRequest>(WebRequest::Parts{u"GET"_s, "/page.asp", {}, {}, QHostAddress::LocalHost});
    const auto response = std::make_shared<WebResponse>();
    engine.runPage(path, request, response);
    test::runEventsUntil([&] { return response->isEnded(); }, bench::LoopbackLoad::WaitMs);
    return response->body();
}

// A web root holding one small page, for the engine benchmarks below.
struct OnePageRoot {
    test::TempFolder folder;
    WebHost host;
    QString path;

    OnePageRoot()
    {
        test::useQtApplication();
        QDir(folder.path()).mkpath(u"html"_s);
        QFile page(folder.file(u"html/page.asp"_s));
        page.open(QIODevice::WriteOnly);
        page.write("<% var n = 0; for (var i = 0; i < 10; ++i) n += i; %><p><%= n %></p>");
        page.close();
        host.setRoot(folder.file(u"html"_s));
        path = QFileInfo(folder.file(u"html/page.asp"_s)).canonicalFilePath();
        letThePagesSettle();
    }
};

// What one engine per request would add to each page: a new engine with its
// bridge and runtime, and the page compiled in it, run once.
void FreshEngineForOnePage(benchmark::State& state)
{
    OnePageRoot root;
    for (auto _ : state) {
        PageEngine engine(root.host);
        benchmark::DoNotOptimize(answered(engine, root.path));
    }
}

// The same page in one engine kept between requests, as the server runs it.
void ReusedEngineForOnePage(benchmark::State& state)
{
    OnePageRoot root;
    PageEngine engine(root.host);
    for (auto _ : state) {
        benchmark::DoNotOptimize(answered(engine, root.path));
    }
}

BENCHMARK(StatusPageUnderLoad)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ReusedEngineForOnePage)->Unit(benchmark::kMicrosecond);
BENCHMARK(FreshEngineForOnePage)->Unit(benchmark::kMicrosecond);

} // namespace
