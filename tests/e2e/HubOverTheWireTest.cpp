// The running server with its hub: workstation clients on loopback, a console
// over the local object socket, and the orderly end.
#include "common/automation/Conversions.h"
#include "common/rpc/ObjectClient.h"
#include "server/sessions/sockcomm.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeWorkstation.h"
#include "tests/e2e/ConsoleSession.h"
#include "tests/support/ServerUnderTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

// Fresh database, no shift open: the idle-without-shift attributes and the
// default workstation settings.
const QString NoShiftAttributes = u"0|||0|0|||||13|0|||||||"_s;
// The field before the first bar is the message code: 35 here, 0 for the attributes above. The
// tests wait for a message by that code.
const QString DefaultSettings = u"35|0||-1|0|0|"_s;

using test::ConsoleSession;

// Returns null when the connection fails, so callers assert the pointer before using it. It does
// not wait for an answer: the hello may still be unread when this returns, and a caller that needs
// the workstation registered must first wait for code 35 or for the console's NewConnect.
std::unique_ptr<test::FakeWorkstation> helloFrom(const test::ServerUnderTest& server, const QString& name)
{
    auto client = std::make_unique<test::FakeWorkstation>(server.tcpPort());
    if (!client->connectToServer())
        return nullptr;
    client->hello(name);
    return client;
}

TEST(HubOverTheWire, AHelloRegistersTheWorkstationWhichGetsItsAttributesAndSettingsByteForByte)
{
    test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
    ASSERT_TRUE(server.start()) << server.output().toStdString();
    auto pc = helloFrom(server, u"PC01"_s);
    ASSERT_TRUE(pc);
    // The settings are the second of the two messages, so once they are in, the attributes are too
    // and the whole list can be compared.
    ASSERT_TRUE(pc->waitForCode(35)) << pc->received().join(u'\n').toStdString();

    EXPECT_EQ(pc->received(), (QStringList{NoShiftAttributes, DefaultSettings}));
    // Each message is scrambled by itself and the results joined; scrambling the joined text in
    // one go would not give the same stream, as every message starts with its own key.
    EXPECT_EQ(pc->rawReceived(), sockcomm::scramble(NoShiftAttributes.toLatin1(), sockcomm::ServerKey)
                                     + sockcomm::scramble(DefaultSettings.toLatin1(), sockcomm::ServerKey));
    // The answer on the socket does not prove that the log row can be read yet, so the query is
    // repeated for up to 5 seconds. Columns come back joined by a bar.
    EXPECT_TRUE(test::runEventsUntil(
        [&] { return server.rows(u"SELECT elWorkstation, elEvent FROM EventLog WHERE elWorkstation = 'PC01'"_s)
                  == QStringList{u"PC01|Workstation: PC01 connected!"_s}; }, 5000));
    EXPECT_TRUE(server.terminate());
}

TEST(HubOverTheWire, ConnectionsAreNumberedInOrderAndAClosedOneIsReportedToTheConsoles)
{
    test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
    ASSERT_TRUE(server.start()) << server.output().toStdString();
    ConsoleSession console;
    // The console attaches before any workstation connects, so that it sees both NewConnect calls.
    ASSERT_TRUE(console.attach(server));

    auto first = helloFrom(server, u"PC01"_s);
    // Waiting here fixes the order. The two hellos travel on separate sockets, and without the
    // wait PC02 could be registered first and take index 1.
    ASSERT_TRUE(first && console.waitForCall(u"NewConnect"_s, 1));
    auto second = helloFrom(server, u"PC02"_s);
    ASSERT_TRUE(second && console.waitForCall(u"NewConnect"_s, 2));
    EXPECT_EQ(console.wsIndex(u"PC01"_s), 1);
    EXPECT_EQ(console.wsIndex(u"PC02"_s), 2);
    EXPECT_TRUE(console.console->callsOf(u"NewConnect"_s)[0].startsWith(u"NewConnect(PC01,"_s));

    first->close();
    ASSERT_TRUE(console.waitForCall(u"wsDisconnect"_s));
    EXPECT_TRUE(console.console->callsOf(u"wsDisconnect"_s)[0].startsWith(u"wsDisconnect(PC01,"_s));
    EXPECT_EQ(toLong(console.hub->get(u"Count"_s).value()), 1);
    EXPECT_EQ(server.rows(u"SELECT elEvent FROM EventLog WHERE elWorkstation = 'PC01' ORDER BY rowid"_s),
              (QStringList{u"Workstation: PC01 connected!"_s, u"Workstation: PC01 disconnected!"_s}));
    EXPECT_TRUE(server.terminate());
}

TEST(HubOverTheWire, OVConnectionHandsOutTheHubOnlyForTheRightCodeAndListsOrdersAndWindows)
{
    test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
    ASSERT_TRUE(server.start()) << server.output().toStdString();
    const QString code = server.setting(u"OVConnection"_s, u"AccessCode"_s);

    rpc::ObjectClient client;
    ASSERT_TRUE(client.connectToServer(server.socketPath(), code));
    const DispatchResult created = client.create(u"OVServer2004.OVConnection"_s);
    ASSERT_TRUE(created.ok());
    const DispatchPtr connection = created.value().asObject();

    // The last wrong code is the right one with an extra character, which a comparison of the
    // beginning alone would let through. A refusal is a successful call that returns a null
    // object, not an error. The lower-case method name also shows that lookup ignores case.
    for (const QString& wrong : {u"wrong"_s, QString(), code + u"x"_s}) {
        const DispatchResult refused = connection->call(u"workstations"_s, {Variant(wrong)});
        ASSERT_TRUE(refused.ok());
        EXPECT_TRUE(refused.value().isObject() && !refused.value().asObject());
    }
    const DispatchResult hub = connection->call(u"Workstations"_s, {Variant(code)});
    ASSERT_TRUE(hub.ok());
    ASSERT_TRUE(hub.value().isObject() && hub.value().asObject());
    EXPECT_EQ(hub.value().asObject()->typeName(), u"OVWorkstations"_s);

    EXPECT_EQ(connection->call(u"OrdersNumber"_s).value(), Variant(std::int16_t(0)));
    auto pc = helloFrom(server, u"PC01"_s);
    ASSERT_TRUE(pc && pc->waitForCode(35));
    const struct {
        QString wsName;
        int rows;
    } cases[] = {{u"PC01"_s, 0}, {u"NOSUCH"_s, 0}};
    for (const auto& c : cases) {
        // The first argument is an output: it goes in empty and the call replaces it with an
        // array. That is why the arguments are a named variable, read again after the call.
        Arguments apps{Variant(), Variant(c.wsName)};
        const DispatchResult retrieved = connection->invoke(u"RetrieveOpenApps"_s, CallKind::Method, apps);
        ASSERT_TRUE(retrieved.ok());
        EXPECT_TRUE(retrieved.value().isEmpty());
        ASSERT_TRUE(apps[0].isArray());
        EXPECT_EQ(apps[0].asArray().bounds(), (std::vector<VariantArray::Bounds>{{0, 3}, {0, c.rows}}));
    }
    // A known workstation has a count, an unknown one none.
    EXPECT_EQ(connection->call(u"OpenAppsNumber"_s, {Variant(u"PC01"_s)}).value(), Variant(std::int32_t(0)));
    EXPECT_TRUE(connection->call(u"OpenAppsNumber"_s, {Variant(u"NOSUCH"_s)}).value().isEmpty());
    EXPECT_TRUE(server.terminate());
}

TEST(HubOverTheWire, SigtermLogsFirstThenDisconnectsAndTellsTheConsolesInOrder)
{
    test::ServerUnderTest server(QStringLiteral(OV_SERVER_PROGRAM));
    ASSERT_TRUE(server.start()) << server.output().toStdString();
    ConsoleSession console;
    ASSERT_TRUE(console.attach(server));
    auto pc = helloFrom(server, u"PC01"_s);
    ASSERT_TRUE(pc && console.waitForCall(u"NewConnect"_s));

    ASSERT_TRUE(server.terminate());
    EXPECT_EQ(server.exitCode(), 0);
    // UpdateShift is the later of the two expected calls, so ServerDown must already be recorded
    // when it arrives.
    EXPECT_TRUE(console.waitForCall(u"UpdateShift"_s));
    QStringList ending;
    // Other calls, such as NewConnect, are left out, but a repeated ServerDown or UpdateShift
    // would still fail the comparison.
    for (const QString& call : console.console->calls)
        if (call.startsWith(u"ServerDown"_s) || call.startsWith(u"UpdateShift"_s))
            ending << call;
    EXPECT_EQ(ending, (QStringList{u"ServerDown()"_s, u"UpdateShift(False)"_s}));
    EXPECT_TRUE(pc->waitUntilClosedByServer());
    const QStringList log = server.rows(u"SELECT elEvent FROM EventLog ORDER BY rowid"_s);
    const qsizetype terminated = log.indexOf(u"OV Server service terminated!"_s);
    const qsizetype disconnected = log.indexOf(u"Workstation: PC01 disconnected!"_s);
    // A missing row has index -1, which is less than any found index; without this check a log
    // lacking the termination entry would pass the order test below.
    ASSERT_GE(terminated, 0);
    ASSERT_GE(disconnected, 0);
    EXPECT_LT(terminated, disconnected);
}

} // namespace
} // namespace ov
