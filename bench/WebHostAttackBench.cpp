// What the cafe feels while the web host is attacked over loopback: the
// longest wait of a workstation saying hello every 100 ms, with no attack (the
// anchor) and, in the same run, during 1,500 idle web connections, during a
// stream of malformed requests and during 20 wrong Basic logins at once for an
// existing privileged user. The server runs under an open-file limit of 1024,
// as a service manager often sets it. Figures only; nothing is asserted.
#include "tests/support/EventLoop.h"
#include "tests/support/FakeWorkstation.h"
#include "tests/support/HelloProbe.h"
#include "tests/support/IdleConnections.h"
#include "tests/support/RawHttpClient.h"
#include "tests/support/ServerUnderTest.h"
#include "tests/support/WebRootFixture.h"

#include <QElapsedTimer>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace ov;
using namespace Qt::StringLiterals;

constexpr int PhaseMs = 3000;
constexpr int SettleMs = 1000;
constexpr quint64 FileLimit = 1024;
constexpr int IdleCount = 1500;
constexpr int IdleAddresses = 50;
constexpr int WrongLogins = 20;
constexpr int MalformedEveryMs = 50;
constexpr int NewStationWaitMs = 10000;

// Requests sent at once on connections of their own; counts those answered.
class RequestBurst {
public:
    RequestBurst(std::uint16_t port, const QList<QByteArray>& requests)
    {
        for (const QByteArray& request : requests) {
            auto socket = std::make_unique<QTcpSocket>();
            QTcpSocket* raw = socket.get();
            QObject::connect(raw, &QTcpSocket::connected, [raw, request] { raw->write(request); });
            socket->connectToHost(QHostAddress::LocalHost, port);
            sockets_.push_back(std::move(socket));
        }
    }

    int answered() const
    {
        return static_cast<int>(std::count_if(sockets_.begin(), sockets_.end(),
                                              [](const auto& s) { return s->bytesAvailable() > 0; }));
    }
    int size() const { return static_cast<int>(sockets_.size()); }

private:
    std::vector<std::unique_ptr<QTcpSocket>> sockets_;
};

QList<QByteArray> malformedRequests()
{
    const QByteArray host = "Host: 127.0.0.1\r\n";
    QByteArray manyLines;
    for (int i = 0; i < 10000; ++i)
        manyLines += "X-" + QByteArray::number(i) + ": v\r\n";
    return {
        QByteArray(4096, '\0'),
        "POST /ovm/t.html HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\nzz\r\n",
        "POST /ovm/t.html HTTP/1.1\r\n" + host + "Content-Length: 100000000000\r\n\r\n0123456789",
        "POST /ovm/t.html HTTP/1.1\r\n" + host + "Content-Length: 5\r\nContent-Length: 6\r\n\r\n123456",
        "POST /ovm/t.html HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n",
        "GET /ovm/t.html HTTP/1.1\r\n" + host + "X-Big: " + QByteArray(1024 * 1024, 'a') + "\r\n\r\n",
        "GET /ovm/t.html HTTP/1.1\r\n" + host + manyLines + "\r\n",
        "GET /ovm/t.html HTTP/1.0\r\n\r\n",
    };
}

// The longest wait of the probe while `during` runs for a phase.
double longestDuring(test::HelloProbe& probe, const std::function<void()>& during = {})
{
    probe.resetLongest();
    QElapsedTimer phase;
    phase.start();
    test::runEventsUntil([&] {
        if (during)
            during();
        return phase.elapsed() >= PhaseMs;
    }, PhaseMs + SettleMs);
    return probe.longestWaitMs();
}

void settle()
{
    test::runEventsUntil([] { return false; }, SettleMs);
}

void WebHostUnderAttack(benchmark::State& state)
{
    test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
    server.setOpenFileLimit(FileLimit, FileLimit);
    test::WebRootFixture::copyTree(QStringLiteral(OV_WEB_FIXTURES), server.file(u"html"_s));
    if (!server.start()) {
        state.SkipWithError("the server did not start");
        return;
    }
    server.runSql(u"INSERT INTO PrivilegedUsers (empID, Password) VALUES ('admin', 'Secret');"_s);
    const std::uint16_t port = server.httpPort();
    // The first right login stores the password hashed: each wrong one then costs a hash.
    test::RawHttpClient::exchange(port, "GET", "/t.html", test::RawHttpClient::basic(u"admin"_s, u"Secret"_s));
    test::HelloProbe probe(server.tcpPort(), u"PC01"_s);
    if (!probe.start()) {
        state.SkipWithError("the workstation got no answer");
        return;
    }

    for (auto _ : state) {
        state.counters["anchor_max_ms"] = longestDuring(probe);

        {
            test::IdleConnections idle(port, IdleCount, IdleAddresses);
            QElapsedTimer newStation;
            newStation.start();
            test::FakeWorkstation newcomer(server.tcpPort());
            newcomer.connectToServer();
            newcomer.hello(u"PC02"_s);
            const bool answered = newcomer.waitForCode(test::HelloProbe::AnswerCode, 1, NewStationWaitMs);
            state.counters["idle_new_station_ms"] = answered ? double(newStation.elapsed()) : -1;
            state.counters["idle_max_ms"] = longestDuring(probe);
            state.counters["idle_held_by_server"] = idle.open();
        }
        settle();

        {
            const QList<QByteArray> requests = malformedRequests();
            std::vector<std::unique_ptr<RequestBurst>> bursts;
            QElapsedTimer pace;
            pace.start();
            state.counters["malformed_max_ms"] = longestDuring(probe, [&] {
                if (bursts.empty() || pace.elapsed() >= MalformedEveryMs * qint64(bursts.size()))
                    bursts.push_back(std::make_unique<RequestBurst>(port, requests));
            });
            int answered = 0;
            int sent = 0;
            for (const auto& burst : bursts) {
                answered += burst->answered();
                sent += burst->size();
            }
            state.counters["malformed_sent"] = sent;
            state.counters["malformed_answered"] = answered;
        }
        settle();

        {
            QList<QByteArray> logins;
            const QByteArray wrong = test::RawHttpClient::basic(u"admin"_s, u"wrong"_s);
            for (int i = 0; i < WrongLogins; ++i)
                logins << "GET /t.html HTTP/1.1\r\nHost: 127.0.0.1\r\n" + wrong + "\r\n\r\n";
            std::unique_ptr<RequestBurst> burst;
            state.counters["wrong_logins_max_ms"] = longestDuring(probe, [&] {
                if (!burst)
                    burst = std::make_unique<RequestBurst>(port, logins);
            });
            state.counters["wrong_logins_answered"] = burst ? burst->answered() : 0;
        }
    }
}

BENCHMARK(WebHostUnderAttack)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
