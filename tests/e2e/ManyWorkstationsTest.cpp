// A thousand workstation clients on loopback through ten minutes of server
// time, run by hand through the server's test hooks.
#include "common/automation/Conversions.h"
#include "common/rpc/ObjectClient.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeWorkstation.h"
#include "tests/support/ServerUnderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

constexpr int Workstations = 1000;
constexpr int Minutes = 10;
constexpr int SecondsPerMinute = 60;
#ifdef OV_SANITIZE
// Under the sanitizers the server is many times slower: a thousand took 38 s to shut down.
constexpr int WaitMs = 240000;
constexpr int ShutdownMs = 180000;
#else
constexpr int WaitMs = 60000;
constexpr int ShutdownMs = test::ServerUnderTest::StartTimeoutMs;
#endif
// What a client says to show it is alive (the server only notes the time).
const QString Ping = u"25|"_s;

bool all(const std::vector<std::unique_ptr<test::FakeWorkstation>>& clients,
         const std::function<bool(const test::FakeWorkstation&)>& condition)
{
    return std::all_of(clients.begin(), clients.end(), [&](const auto& c) { return condition(*c); });
}

TEST(ManyWorkstations, AThousandStayConnectedThroughTenMinutesOfTicks)
{
    test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
    ASSERT_TRUE(server.start({u"OVSERVER_TEST_HOOKS=1"_s})) << server.output().toStdString();

    std::vector<std::unique_ptr<test::FakeWorkstation>> clients;
    for (int i = 1; i <= Workstations; ++i) {
        auto client = std::make_unique<test::FakeWorkstation>(server.tcpPort());
        ASSERT_TRUE(client->connectToServer()) << i;
        client->hello(u"PC%1"_s.arg(i, 4, 10, QChar(u'0')));
        clients.push_back(std::move(client));
    }
    ASSERT_TRUE(test::runEventsUntil([&] { return all(clients, [](const auto& c) { return !c.receivedWithCode(35).isEmpty(); }); }, WaitMs));

    rpc::ObjectClient local;
    ASSERT_TRUE(local.connectToServer(server.socketPath(), server.accessCode()));
    const DispatchResult created = local.create(u"OVServer2004.TestHooks"_s);
    ASSERT_TRUE(created.ok()) << created.error().description.toStdString();
    const DispatchPtr hooks = created.value().asObject();

    for (int minute = 1; minute <= Minutes; ++minute) {
        const DispatchResult advanced = hooks->call(u"AdvanceSeconds"_s, {Variant(std::int32_t(SecondsPerMinute))});
        ASSERT_TRUE(advanced.ok()) << advanced.error().description.toStdString() << server.output().toStdString();
        ASSERT_EQ(advanced.value(), Variant(std::int32_t(SecondsPerMinute)));
        // Each minute brings every workstation its attributes once more (one came with the hello).
        ASSERT_TRUE(test::runEventsUntil(
            [&] { return all(clients, [&](const auto& c) { return c.receivedWithCode(0).size() >= 1 + minute; }); },
            WaitMs))
            << "minute " << minute;
        for (const auto& client : clients)
            client->send(Ping);
    }

    EXPECT_TRUE(all(clients, [](const auto& c) { return c.isConnected(); }));
    EXPECT_TRUE(all(clients, [](const auto& c) { return c.receivedWithCode(0).size() == 1 + Minutes; }));
    const DispatchPtr connection = local.create(u"OVServer2004.OVConnection"_s).value().asObject();
    const QString code = server.setting(u"OVConnection"_s, u"AccessCode"_s);
    const DispatchPtr hub = connection->call(u"Workstations"_s, {Variant(code)}).value().asObject();
    ASSERT_TRUE(hub);
    EXPECT_EQ(toLong(hub->get(u"Count"_s).value()), Workstations);
    EXPECT_EQ(server.rows(u"SELECT COUNT(*) FROM EventLog WHERE elEvent LIKE '%disconnected!'"_s), QStringList{u"0"_s});
    EXPECT_TRUE(server.terminate(ShutdownMs));
    EXPECT_EQ(server.exitCode(), 0);
}

} // namespace
} // namespace ov
