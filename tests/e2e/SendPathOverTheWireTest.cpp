// The send path of the running server as the workstation clients feel it: a
// client that goes away or stops reading holds no other client, and the last
// messages reach the clients before the server ends.
#include "tests/e2e/BillingServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>
#include <vector>

namespace ov {
namespace {

using namespace Qt::StringLiterals;
using test::BillingServer;
using test::FakeWorkstation;

// An answer that waited behind a send that could not finish came after ten
// seconds or never; a prompt one comes well within this, even on a busy machine.
constexpr int AnswerMs = 3000;
constexpr int AdvertisementPages = 200;
// Addresses that make the profile's message about 10 MB on the wire: more than
// the system's socket buffers take from a client that does not read (about
// 4 MB on loopback), so the rest waits in the server.
constexpr int LongUrl = 25000;

enum class Leaving { ClientCloses, ConsoleDisconnects };

// The hello's attribute message and settings came within AnswerMs.
::testing::AssertionResult answersHelloPromptly(FakeWorkstation& station, const QString& wsName)
{
    station.hello(wsName);
    if (!station.waitForCode(35, 1, AnswerMs) || station.receivedWithCode(0).isEmpty())
        return ::testing::AssertionFailure() << wsName.toStdString() << " not answered within " << AnswerMs
                                             << " ms: " << station.received().join(u'\n').toStdString();
    return ::testing::AssertionSuccess();
}

void leave(BillingServer& s, FakeWorkstation& station, const QString& wsName, Leaving way)
{
    if (way == Leaving::ClientCloses) {
        station.close();
        return;
    }
    const DispatchPtr ws = s.console->hub->get(u"Item"_s, {Variant(wsName)}).value().asObject();
    ASSERT_TRUE(ws) << wsName.toStdString();
    ASSERT_TRUE(ws->call(u"Disconnect"_s).ok());
}

TEST(SendPathOverTheWire, AfterABillingWorkstationGoesTheNextHelloIsAnsweredAtOnce)
{
    struct Case {
        const char* run;
        BillingServer::Time time;
        Leaving way;
    };
    const Case cases[] = {
        {"system clock, the client closes", BillingServer::Time::SystemClock, Leaving::ClientCloses},
        {"system clock, the console disconnects", BillingServer::Time::SystemClock, Leaving::ConsoleDisconnects},
        {"test hooks, the client closes", BillingServer::Time::TestHooks, Leaving::ClientCloses},
        {"test hooks, the console disconnects", BillingServer::Time::TestHooks, Leaving::ConsoleDisconnects},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run);
        BillingServer s;
        ASSERT_TRUE(s.start(0, c.time));
        ASSERT_TRUE(s.openShiftAndLogOn());
        leave(s, *s.client, u"PC1"_s, c.way);
        ASSERT_TRUE(s.console->waitForCall(u"wsDisconnect"_s));

        // Under the test hooks the server's clock stands still all along.
        FakeWorkstation next(s.server.tcpPort());
        ASSERT_TRUE(next.connectToServer());
        EXPECT_TRUE(answersHelloPromptly(next, u"PC2"_s));
        EXPECT_TRUE(s.server.terminate());
    }
}

// Customers c1 to c4 with plenty of money and accounts that never expire,
// and workstations WS1 to WS4.
QString roundsCatalogue(int clients)
{
    QString rows;
    for (int k = 1; k <= clients; ++k)
        rows += uR"(
            INSERT INTO Customers (cID, cPassword, cEnabled, cCredit, CGroup, cTotalAmount, cTotalPayment,
                                   cExpirationDays)
                VALUES ('c%1', 'pw', -1, 0, 'Std', 0, 100000000, -1);
            INSERT INTO Workstations (wsName, wsVirtual, wsGroup) VALUES ('WS%1', 0, 'Games');
        )"_s.arg(k);
    return rows;
}

bool allOf(const std::vector<std::unique_ptr<FakeWorkstation>>& stations,
           const std::function<bool(const FakeWorkstation&)>& condition)
{
    return std::all_of(stations.begin(), stations.end(), [&](const auto& s) { return condition(*s); });
}

TEST(SendPathOverTheWire, RoundsOfLogOnAndDisconnectBySeveralClientsAtOnceLeaveNoneWaiting)
{
    constexpr int Clients = 4;
    constexpr int Rounds = 100;
    BillingServer s;
    ASSERT_TRUE(s.start(3, BillingServer::Time::SystemClock, roundsCatalogue(Clients)));
    ASSERT_TRUE(s.openShift());
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::unique_ptr<FakeWorkstation>> stations;
        for (int k = 1; k <= Clients; ++k) {
            stations.push_back(std::make_unique<FakeWorkstation>(s.server.tcpPort()));
            ASSERT_TRUE(stations.back()->connectToServer());
        }
        for (int k = 1; k <= Clients; ++k)
            stations[k - 1]->hello(u"WS%1"_s.arg(k));
        ASSERT_TRUE(test::runEventsUntil([&] { return allOf(stations, [](const auto& c) {
            return !c.receivedWithCode(35).isEmpty(); }); }, AnswerMs)) << "hello";

        for (int k = 1; k <= Clients; ++k)
            stations[k - 1]->send(u"1|c%1|pw|0||0|"_s.arg(k));
        ASSERT_TRUE(test::runEventsUntil([&] { return allOf(stations, [](const auto& c) {
            const QStringList attributes = c.receivedWithCode(0);
            return !attributes.isEmpty() && test::fieldsOf(attributes.last()).value(test::StateField) == u"1"_s;
        }); }, AnswerMs))
            << "log on";

        for (int k = 1; k <= Clients; ++k) {
            const Leaving way = (round + k) % 2 == 0 ? Leaving::ClientCloses : Leaving::ConsoleDisconnects;
            leave(s, *stations[k - 1], u"WS%1"_s.arg(k), way);
        }
        ASSERT_TRUE(s.console->waitForCall(u"wsDisconnect"_s, (round + 1) * Clients));
    }
    EXPECT_TRUE(s.server.terminate());
}

// However the server is stopped in order (SIGTERM, the SIGHUP of a closed
// terminal, a console's CloseServer), a billing session is finished first: its
// client gets its logoff before the server ends, and its bill is closed and
// charged to the account as the customer's group says.
TEST(SendPathOverTheWire, ABillingSessionIsFinishedChargedAndToldBeforeTheServerEnds)
{
    constexpr int CloseAndCharge = 3;
    enum class Stop { Sigterm, Sighup, CloseServer };
    const struct {
        Stop stop;
        const char* name;
    } stops[] = {{Stop::Sigterm, "SIGTERM"}, {Stop::Sighup, "SIGHUP"}, {Stop::CloseServer, "CloseServer"}};
    for (const auto& way : stops) {
        SCOPED_TRACE(way.name);
        BillingServer s;
        ASSERT_TRUE(s.start(CloseAndCharge));
        ASSERT_TRUE(s.openShiftAndLogOn());
        s.advanceOneMinute();
        ASSERT_TRUE(s.console->waitForCall(u"UpdateTime"_s));
        const int attributesBefore = s.client->receivedWithCode(0).size();
        switch (way.stop) {
        case Stop::Sigterm:
            ASSERT_TRUE(s.server.terminate());
            break;
        case Stop::Sighup:
            ASSERT_TRUE(s.server.endWith(SIGHUP));
            break;
        case Stop::CloseServer:
            ASSERT_TRUE(s.console->hub->call(u"CloseServer"_s).ok());
            ASSERT_TRUE(s.server.waitForExit());
            break;
        }
        EXPECT_EQ(s.server.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(s.server.exitCode(), 0);
        ASSERT_TRUE(s.client->waitUntilClosedByServer());
        ASSERT_EQ(s.client->receivedWithCode(0).size(), attributesBefore + 1)
            << s.client->received().join(u'\n').toStdString();
        EXPECT_EQ(s.lastAttributes()[test::StateField], u"0"_s); // the logoff state: idle
        EXPECT_EQ(s.lastAttributes()[0], u"0"_s);

        EXPECT_EQ(s.minutesCharged(), 2);
        const QString amount = s.one(u"SELECT bAmount FROM Billing"_s);
        EXPECT_EQ(s.one(u"SELECT bIsBill, bOpen FROM Billing"_s), u"True|False"_s);
        EXPECT_EQ(s.one(u"SELECT cTotalAmount FROM Customers WHERE cID = 'ann'"_s), amount);
        EXPECT_EQ(s.one(u"SELECT COUNT(*) FROM CustomerAccountUpdates"_s), u"1"_s);
    }
}

// A default advertisement profile of many long pages.
QString advertisementProfile()
{
    QString rows = u"INSERT INTO AdvertisementProfiles (apID, apDefault, apStartAfter) VALUES ('Ads', -1, 60);"_s;
    const QString filler(LongUrl, u'a');
    for (int page = 1; page <= AdvertisementPages; ++page)
        rows += u"INSERT INTO AdvertisementProfileDetails (apdProfile, apdURL, apdDuration)"
                u" VALUES ('Ads', 'http://ads.example/%1/%2', 30);"_s.arg(page).arg(filler);
    return rows;
}

// A client asks for the advertisement profile and never reads. Another station
// is answered at once all the same; the slow one is disconnected as a dead
// client once one more message would pass the output bound, or once its output
// has not drained for ten seconds of the server's clock.
TEST(SendPathOverTheWire, AClientThatNeverReadsHoldsNoOtherAndIsDisconnected)
{
    enum class Then { OneMoreMessage, TimePasses };
    for (const Then then : {Then::OneMoreMessage, Then::TimePasses}) {
        SCOPED_TRACE(then == Then::OneMoreMessage ? "one more message" : "time passes");
        BillingServer s;
        const auto time = then == Then::TimePasses ? BillingServer::Time::TestHooks : BillingServer::Time::SystemClock;
        ASSERT_TRUE(s.start(0, time, advertisementProfile()));
        std::unique_ptr<FakeWorkstation> slow;
        ASSERT_TRUE(s.connect(slow, u"SLOW"_s));
        slow->stopReading();
        slow->send(u"36|"_s);
        ASSERT_TRUE(test::runEventsUntil([&] { return slow->moreHasArrived(); }, 10000));

        FakeWorkstation next(s.server.tcpPort());
        ASSERT_TRUE(next.connectToServer());
        EXPECT_TRUE(answersHelloPromptly(next, u"PC2"_s));
        EXPECT_EQ(toLong(s.console->hub->get(u"Count"_s).value()), 2) << "given up before its time";
        if (then == Then::OneMoreMessage) {
            const DispatchPtr ws = s.console->hub->get(u"Item"_s, {Variant(u"SLOW"_s)}).value().asObject();
            ASSERT_TRUE(ws && ws->call(u"CleanUp"_s).ok());
        } else {
            const auto advance = [&](std::int32_t seconds) {
                ASSERT_TRUE(s.hooks->call(u"AdvanceSeconds"_s, {Variant(seconds)}).ok());
            };
            // The client has really not read for a while, not only on the test clock.
            test::runEventsUntil([] { return false; }, 1100);
            advance(10);
            EXPECT_EQ(toLong(s.console->hub->get(u"Count"_s).value()), 2) << "given up at ten seconds";
            advance(1);
        }
        EXPECT_TRUE(s.waitForEvent(u"Workstation: SLOW disconnected!"_s));
        EXPECT_TRUE(s.console->waitForCall(u"wsDisconnect"_s));
        EXPECT_EQ(toLong(s.console->hub->get(u"Count"_s).value()), 1);
        EXPECT_TRUE(s.server.terminate());
    }
}

} // namespace
} // namespace ov
