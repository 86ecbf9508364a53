// Answer times of the web host over loopback: 8 clients at once ask for a small
// console file and for a top-level file with credentials, while 500 workstations
// are connected and 500 callback requests are held open. The anchor is the same
// small file asked of the same server before the workstations and callbacks come.
#include "bench/LoopbackLoad.h"
#include "tests/support/WebRootFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeWorkstation.h"
#include "tests/support/RawHttpClient.h"
#include "tests/support/ServerUnderTest.h"


#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace ov;
using namespace Qt::StringLiterals;
using bench::LoadFigures;

constexpr int Clients = 8;
constexpr int RequestsPerClient = 250;
constexpr int Workstations = 500;
constexpr int LoadWaitMs = 120000;

LoadFigures measure(std::uint16_t port, const QByteArray& target, const QByteArray& headers)
{
    return bench::LoopbackLoad::measure(port, target, Clients, RequestsPerClient, headers);
}

void report(benchmark::State& state, const char* name, const LoadFigures& figures)
{
    state.counters[std::string(name) + "_p50_ms"] = figures.p50;
    state.counters[std::string(name) + "_p95_ms"] = figures.p95;
    state.counters[std::string(name) + "_max_ms"] = figures.max;
    state.counters[std::string(name) + "_failures"] = figures.failures;
}

void WebHostUnderLoad(benchmark::State& state)
{
    test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
    server.setSetting(u"WebHost"_s, u"CallbackTimeoutSeconds"_s, u"3600"_s);
    test::WebRootFixture::copyTree(QStringLiteral(OV_WEB_FIXTURES), server.file(u"html"_s));
    if (!server.start()) {
        state.SkipWithError("the server did not start");
        return;
    }
    server.runSql(u"INSERT INTO PrivilegedUsers (empID, Password) VALUES ('admin', 'Secret');"_s);
    const std::uint16_t port = server.httpPort();
    const QByteArray credentials = test::RawHttpClient::basic(u"admin"_s, u"Secret"_s) + "\r\n";
    // The first admission stores the password hashed; later ones find it remembered.
    test::RawHttpClient::exchange(port, "GET", "/t.html", credentials);

    for (auto _ : state) {
        const LoadFigures anchor = measure(port, "/ovm/t.html", {});

        std::vector<std::unique_ptr<test::FakeWorkstation>> workstations;
        std::vector<std::unique_ptr<test::RawHttpClient>> callbacks;
        for (int i = 1; i <= Workstations; ++i) {
            const QString name = u"PC%1"_s.arg(i, 4, 10, QChar(u'0'));
            auto workstation = std::make_unique<test::FakeWorkstation>(server.tcpPort());
            workstation->connectToServer();
            workstation->hello(name);
            workstations.push_back(std::move(workstation));
        }
        test::runEventsUntil([&] { return std::all_of(workstations.begin(), workstations.end(), [](const auto& w) { return !w->receivedWithCode(35).isEmpty(); }); },
                             LoadWaitMs);
        for (int i = 1; i <= Workstations; ++i) {
            // Each workstation calls from an address of its own, as on the cafe's network.
            auto callback = std::make_unique<test::RawHttpClient>(port, QHostAddress(quint32(0x7f000002 + i)));
            callback->connectToServer();
            callback->send("GET", "/cb/?wsname=PC" + QByteArray::number(i).rightJustified(4, '0'));
            callbacks.push_back(std::move(callback));
        }
        test::runEventsUntil([] { return false; }, 500);
        const int answeredCallbacks = static_cast<int>(std::count_if(callbacks.begin(), callbacks.end(), [](const auto& c) { return c->hasPendingBytes(); }));

        const LoadFigures file = measure(port, "/ovm/t.html", {});
        const LoadFigures topLevel = measure(port, "/t.html", credentials);
        report(state, "anchor_idle_file", anchor);
        report(state, "loaded_file", file);
        report(state, "loaded_credentials", topLevel);
        state.counters["callbacks_answered_early"] = answeredCallbacks;
    }
}

BENCHMARK(WebHostUnderLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
