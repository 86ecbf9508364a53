// Answer times of the web host over loopback: 8 clients at once ask for a small
// console file and for a top-level file with credentials, while 500 workstations
// are connected and 500 callback requests are held open. The anchor is the same
// small file asked of the same server before the workstations and callbacks come.
#include "tests/support/WebRootFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeWorkstation.h"
#include "tests/support/RawHttpClient.h"
#include "tests/support/ServerUnderTest.h"

#include <QElapsedTimer>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace ov;
using namespace Qt::StringLiterals;

constexpr int Clients = 8;
constexpr int RequestsPerClient = 250;
constexpr int Workstations = 500;
constexpr int LoadWaitMs = 120000;

// One keep-alive client that sends its next request as soon as the last answer is in.
class LoadClient : public QObject {
public:
    LoadClient(std::uint16_t port, QByteArray request, std::vector<double>& latencies)
        : request_(std::move(request)), latencies_(latencies)
    {
        connect(&socket_, &QTcpSocket::readyRead, this, [this] { readAnswer(); });
        socket_.connectToHost(QHostAddress::LocalHost, port);
        socket_.waitForConnected(test::RawHttpClient::WaitMs);
    }

    void start(int requests)
    {
        left_ = requests;
        sendNext();
    }
    bool done() const { return left_ == 0; }
    int failures() const { return failures_; }

private:
    void sendNext()
    {
        timer_.start();
        socket_.write(request_);
    }

    void readAnswer()
    {
        buffer_ += socket_.readAll();
        const qsizetype end = buffer_.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer_.left(end);
        const qsizetype lengthAt = head.indexOf("Content-Length: ");
        const qsizetype length = lengthAt < 0 ? 0 : head.mid(lengthAt + 16, head.indexOf('\r', lengthAt) - lengthAt - 16).toLongLong();
        if (buffer_.size() < end + 4 + length)
            return;
        latencies_.push_back(timer_.nsecsElapsed() / 1e6);
        if (!head.startsWith("HTTP/1.1 200"))
            ++failures_;
        buffer_.remove(0, end + 4 + length);
        if (--left_ > 0)
            sendNext();
    }

    QTcpSocket socket_;
    QByteArray request_;
    QByteArray buffer_;
    QElapsedTimer timer_;
    std::vector<double>& latencies_;
    int left_ = 0;
    int failures_ = 0;
};

struct Figures {
    double p50 = 0;
    double p95 = 0;
    double max = 0;
    int failures = 0;
};

Figures measure(std::uint16_t port, const QByteArray& target, const QByteArray& headers)
{
    const QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
    std::vector<double> latencies;
    std::vector<std::unique_ptr<LoadClient>> clients;
    for (int i = 0; i < Clients; ++i)
        clients.push_back(std::make_unique<LoadClient>(port, request, latencies));
    for (auto& client : clients)
        client->start(RequestsPerClient);
    test::runEventsUntil([&] { return std::all_of(clients.begin(), clients.end(), [](const auto& c) { return c->done(); }); },
                         LoadWaitMs);
    Figures figures;
    for (const auto& client : clients)
        figures.failures += client->failures() + (client->done() ? 0 : 1);
    if (latencies.empty())
        return figures;
    std::sort(latencies.begin(), latencies.end());
    figures.p50 = latencies[latencies.size() / 2];
    figures.p95 = latencies[static_cast<std::size_t>(latencies.size() * 0.95)];
    figures.max = latencies.back();
    return figures;
}

void report(benchmark::State& state, const char* name, const Figures& figures)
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
        const Figures anchor = measure(port, "/ovm/t.html", {});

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
            auto callback = std::make_unique<test::RawHttpClient>(port);
            callback->connectToServer();
            callback->send("GET", "/cb/?wsname=PC" + QByteArray::number(i).rightJustified(4, '0'));
            callbacks.push_back(std::move(callback));
        }
        test::runEventsUntil([] { return false; }, 500);
        const int answeredCallbacks = static_cast<int>(std::count_if(callbacks.begin(), callbacks.end(), [](const auto& c) { return c->hasPendingBytes(); }));

        const Figures file = measure(port, "/ovm/t.html", {});
        const Figures topLevel = measure(port, "/t.html", credentials);
        report(state, "anchor_idle_file", anchor);
        report(state, "loaded_file", file);
        report(state, "loaded_credentials", topLevel);
        state.counters["callbacks_answered_early"] = answeredCallbacks;
    }
}

BENCHMARK(WebHostUnderLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
