// The server held over the wire: its loop held by a long step while a station
// speaks, and the whole process paused (as by SIGSTOP or a paused virtual
// machine) while a session bills. A station that spoke in time stays, and the
// seconds that passed are ticked afterwards: every minute charged and counted,
// up to the catch-up's cap.
#include "server/sessions/sockcomm.h"
#include "tests/e2e/MarkingPages.h"

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <future>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

using test::BillingServer;
using test::FakeWorkstation;

const QString QuietStation = u"SIL1"_s;
const QString QuietStationRow =
    u"INSERT INTO Workstations (wsName, wsVirtual, wsGroup) VALUES ('SIL1', 0, 'Games');"_s;
const QString QuietStationGone = u"Workstation: SIL1 disconnected!"_s;

// How long the loop is held, and when into the hold the station speaks.
constexpr std::int32_t HoldMs = 1500;
constexpr int PingAfterMs = 300;
// The seconds one tick makes up at most.
constexpr std::int32_t SecondCatchUpRounds = 20;

// The server holds its loop for HoldMs and then does `hook` over `seconds`
// (AdvanceSeconds ticks them; PauseSeconds lets them pass unticked, as a
// stopped process does); the station's ping reaches the server PingAfterMs
// into the hold, so that it waits unread while the ticks judge silence.
// Returns once the server has read it.
::testing::AssertionResult whileHeld(BillingServer& s, FakeWorkstation& station, const QString& wsName,
                                     const QString& hook, std::int32_t seconds)
{
    const Variant heardBefore = s.connectTimer(wsName);
    const QByteArray ping = sockcomm::scramble(test::Ping.toLatin1(), FakeWorkstation::ClientKey);
    const int descriptor = static_cast<int>(station.socketDescriptor());
    std::thread pinger([descriptor, ping] {
        std::this_thread::sleep_for(std::chrono::milliseconds(PingAfterMs));
        (void)::send(descriptor, ping.constData(), static_cast<size_t>(ping.size()), MSG_NOSIGNAL);
    });
    const DispatchResult moved = s.hooks->call(hook, {Variant(seconds), Variant(HoldMs)});
    pinger.join();
    if (!moved.ok())
        return ::testing::AssertionFailure() << moved.error().description.toStdString();
    if (!test::runEventsUntil([&] { return !(s.connectTimer(wsName) == heardBefore); }, 5000))
        return ::testing::AssertionFailure() << wsName.toStdString() << "'s ping was not heard";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult pause(BillingServer& s, std::int32_t seconds)
{
    const DispatchResult paused = s.hooks->call(u"PauseSeconds"_s, {Variant(seconds)});
    if (!paused.ok() || toLong(paused.value()) != seconds)
        return ::testing::AssertionFailure() << "not paused";
    return ::testing::AssertionSuccess();
}

// Ticks a second at a time until the seconds owed are made up.
::testing::AssertionResult tickUntilMadeUp(BillingServer& s, std::int32_t seconds)
{
    for (std::int32_t second = 0; second < seconds; ++second)
        if (auto ticked = s.advance(1); !ticked)
            return ticked;
    return ::testing::AssertionSuccess();
}

int billingMinutesCounted(const BillingServer& s)
{
    return s.one(u"SELECT BillingTime FROM wsUsage WHERE wsName = 'PC1'"_s).toInt();
}

// Its last message 176 s old, the station pings one second into a held loop;
// the seconds ticked after the hold pass 180 before its ping is read.
TEST(HeldServerOverTheWire, AStationThatSpokeWhileTheLoopWasHeldIsNotTakenForSilent)
{
    BillingServer s;
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks, QuietStationRow));
    std::unique_ptr<FakeWorkstation> station;
    ASSERT_TRUE(s.connect(station, QuietStation));
    ASSERT_TRUE(s.advance(176));

    ASSERT_TRUE(whileHeld(s, *station, QuietStation, u"AdvanceSeconds"_s, 5));
    EXPECT_TRUE(station->isConnected());
    EXPECT_EQ(s.one(u"SELECT COUNT(*) FROM EventLog WHERE elEvent = '%1'"_s.arg(QuietStationGone)), u"0"_s);

    // Silence past the limit from that ping on still disconnects.
    ASSERT_TRUE(s.advance(180));
    EXPECT_TRUE(station->isConnected());
    ASSERT_TRUE(s.advance(1));
    EXPECT_TRUE(station->waitUntilClosedByServer());
    EXPECT_TRUE(s.waitForEvent(QuietStationGone));
    EXPECT_TRUE(s.server.terminate());
}

// A session logged on at 0:00, the server paused for two minutes right after:
// by 3:00 the minutes of the logon, 0:59, 1:59 and 2:59 are charged, and the
// shift counts the station's three billing minutes.
TEST(HeldServerOverTheWire, APausedServerChargesEveryMinuteThatPassedAtItsResume)
{
    BillingServer s;
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks));
    ASSERT_TRUE(s.openShiftAndLogOn());
    ASSERT_EQ(s.minutesCharged(), 1);

    ASSERT_TRUE(pause(s, 120));
    ASSERT_TRUE(tickUntilMadeUp(s, 60));
    EXPECT_EQ(s.minutesCharged(), 4);
    EXPECT_EQ(billingMinutesCounted(s), 3);
    EXPECT_TRUE(s.client->isConnected());
    EXPECT_EQ(s.lastAttributes()[test::StateField], u"1"_s);
    EXPECT_TRUE(s.server.terminate());
}

// The client's attribute message that answers what it just sent has come.
::testing::AssertionResult sendAndWaitForAttributes(FakeWorkstation& station, const QString& message)
{
    const int attributesBefore = station.receivedWithCode(0).size();
    station.send(message);
    if (!station.waitForCode(0, attributesBefore + 1))
        return ::testing::AssertionFailure() << station.received().join(u'\n').toStdString();
    return ::testing::AssertionSuccess();
}

// A logoff sent while the server is paused is read at its resume, after the
// seconds that passed are charged: logged off 65 s after its logon a bill
// holds 2 minutes (the logon's and 0:59's), 140 s after it 3.
TEST(HeldServerOverTheWire, ALogoffSentDuringAPauseIsHandledAfterThePausedSecondsAreCharged)
{
    const struct {
        std::int32_t afterLogon;
        int minutes;
    } cases[] = {{65, 2}, {140, 3}, {59, 2}, {58, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.afterLogon);
        BillingServer s;
        ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks));
        ASSERT_TRUE(s.openShiftAndLogOn());
        ASSERT_TRUE(pause(s, c.afterLogon));
        ASSERT_TRUE(sendAndWaitForAttributes(*s.client, u"2|"_s));
        EXPECT_TRUE(test::runEventsUntil([&] { return s.one(u"SELECT bIsBill FROM Billing"_s) == u"True"_s; }, 10000));
        EXPECT_EQ(s.minutesCharged(), c.minutes);
        EXPECT_TRUE(s.server.terminate());
    }
}

// The same from the desk and from a page: a console's logoff of the station,
// or a page's, asked for while the server is paused, is handled after the
// paused seconds are charged.
TEST(HeldServerOverTheWire, ALogoffFromTheDeskOrAPageDuringAPauseIsHandledAfterThePausedSecondsAreCharged)
{
    const struct {
        const char* from;
        std::function<bool(BillingServer&)> logOff;
    } senders[] = {
        {"the console", [](BillingServer& s) {
             const DispatchResult station = s.console->hub->get(u"Item"_s, {Variant(test::ClientName)});
             return station.ok() && station.value().asObject() && station.value().asObject()->call(u"logoffUser"_s).ok();
         }},
        {"a page", [](BillingServer& s) {
             const auto answer = test::RawHttpClient::exchange(s.server.httpPort(), "GET", "/asp/logoff.asp");
             return answer && answer->status == 200 && answer->body == "off";
         }},
    };
    const struct {
        std::int32_t afterLogon;
        int minutes;
    } cases[] = {{65, 2}, {140, 3}};
    for (const auto& sender : senders) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(sender.from) + ", " + std::to_string(c.afterLogon));
            BillingServer s;
            test::writeMarkingPage(s, u"logoff.asp"_s, "Orvane.Workstations(OVAccessCode).Item('" + test::ClientName.toLatin1()
                                                           + "').logoffUser(); Response.Write('off');");
            ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks));
            ASSERT_TRUE(s.openShiftAndLogOn());
            ASSERT_TRUE(pause(s, c.afterLogon));
            ASSERT_TRUE(sender.logOff(s));
            EXPECT_TRUE(test::runEventsUntil([&] { return s.one(u"SELECT bIsBill FROM Billing"_s) == u"True"_s; }, 10000));
            EXPECT_EQ(s.minutesCharged(), c.minutes);
            EXPECT_TRUE(s.server.terminate());
        }
    }
}

const QString SecondSessionRows =
    u"INSERT INTO Workstations (wsName, wsVirtual, wsGroup) VALUES ('PC2', 0, 'Games');"
    "INSERT INTO Customers (cID, cPassword, cEnabled, cCredit, CGroup, cTotalAmount, cTotalPayment, cExpirationDays)"
    " VALUES ('bob', 'pw', -1, 0, 'Std', 0, 20000, -1);"_s;

// What a station sends during a pause.
struct Sent {
    FakeWorkstation* station;
    QString message;
};

// The server is paused for `seconds` (its loop held HoldMs meanwhile); the
// stations' messages reach it PingAfterMs into the hold, and are taken to have
// come `cameAfter` seconds into the pause, as the system's receive time of
// their bytes shows.
::testing::AssertionResult sendDuringPause(BillingServer& s, const std::vector<Sent>& sent, std::int32_t seconds,
                                           std::int32_t cameAfter)
{
    std::vector<std::pair<int, QByteArray>> wire;
    for (const Sent& one : sent)
        wire.emplace_back(static_cast<int>(one.station->socketDescriptor()),
                          sockcomm::scramble(one.message.toLatin1(), FakeWorkstation::ClientKey));
    std::thread sender([&wire] {
        std::this_thread::sleep_for(std::chrono::milliseconds(PingAfterMs));
        for (const auto& [descriptor, bytes] : wire)
            (void)::send(descriptor, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL);
    });
    const DispatchResult paused =
        s.hooks->call(u"PauseSeconds"_s, {Variant(seconds), Variant(HoldMs), Variant(cameAfter)});
    sender.join();
    if (!paused.ok() || toLong(paused.value()) != seconds)
        return ::testing::AssertionFailure() << "not paused";
    return ::testing::AssertionSuccess();
}

QString minutesOf(const BillingServer& s, const QString& customer)
{
    return s.one(u"SELECT bdServiceQuantity FROM BillingDetails JOIN Billing ON bdBill = bID "
                 "WHERE bdServiceType = 1 AND bCustomer = '%1'"_s.arg(customer));
}

// A logoff sent during a long pause is handled at the time it came, in order
// with the seconds made up: logged off 65 s after its logon in a 300 s pause
// the bill holds 2 minutes, 130 s after it in a 12-minute pause 3; another
// session running through the pause is charged all of it.
TEST(HeldServerOverTheWire, ALogoffThatCameDuringAPauseIsChargedOnlyUpToTheTimeItCame)
{
    const struct {
        std::int32_t paused;
        std::int32_t logoffAfter;
        int minutes;
        int throughMinutes; // the other session's, once the pause is made up and a second more ticked
    } cases[] = {{300, 65, 2, 6}, {720, 130, 3, 13}, {300, 59, 2, 6}, {300, 58, 1, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.paused) + " s, " + std::to_string(c.logoffAfter));
        BillingServer s;
        ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks, SecondSessionRows));
        ASSERT_TRUE(s.openShiftAndLogOn());
        std::unique_ptr<FakeWorkstation> other;
        ASSERT_TRUE(s.connect(other, u"PC2"_s));
        ASSERT_TRUE(s.logOn(*other, u"1|bob|pw|0||0|"_s));

        // The other station pings meanwhile, so that the made-up seconds do not take it for silent.
        ASSERT_TRUE(sendDuringPause(s, {{s.client.get(), u"2|"_s}, {other.get(), test::Ping}}, c.paused, c.logoffAfter));
        EXPECT_TRUE(test::runEventsUntil([&] { return s.one(u"SELECT bIsBill FROM Billing WHERE bCustomer = 'ann'"_s) == u"True"_s; }, 10000));
        EXPECT_EQ(minutesOf(s, u"ann"_s), QString::number(c.minutes));
        ASSERT_TRUE(tickUntilMadeUp(s, c.paused / SecondCatchUpRounds + 2));
        EXPECT_EQ(minutesOf(s, u"ann"_s), QString::number(c.minutes));
        EXPECT_EQ(minutesOf(s, u"bob"_s), QString::number(c.throughMinutes));
        EXPECT_TRUE(s.server.terminate());
    }
}

// The desk, a console of its own on another thread, logs the station off
// PingAfterMs into the hold of a pause of `seconds`, taken to have been sent
// `cameAfter` seconds into it; the station pings just before, as it would
// meanwhile. Returns once the server has stored the bill.
::testing::AssertionResult deskLogsOffDuringPause(BillingServer& s, std::int32_t seconds, std::int32_t cameAfter)
{
    std::promise<bool> readyPromise;
    std::future<bool> ready = readyPromise.get_future();
    std::promise<void> goPromise;
    std::shared_future<void> go = goPromise.get_future().share();
    std::atomic<bool> loggedOff{false};
    std::atomic<bool> done{false};
    const QString socketPath = s.server.socketPath();
    const QString code = s.server.accessCode();
    const QByteArray ping = sockcomm::scramble(test::Ping.toLatin1(), FakeWorkstation::ClientKey);
    const int descriptor = static_cast<int>(s.client->socketDescriptor());
    std::thread desk([&, go] {
        rpc::ObjectClient client;
        DispatchPtr station;
        if (client.connectToServer(socketPath, code)) {
            const DispatchResult connection = client.create(u"OVServer2004.OVConnection"_s);
            const DispatchPtr hub = connection.ok() && connection.value().asObject()
                                        ? connection.value().asObject()->call(u"workstations"_s, {Variant(code)}).value().asObject()
                                        : DispatchPtr();
            const DispatchResult item = hub ? hub->get(u"Item"_s, {Variant(test::ClientName)}) : DispatchResult();
            station = item.ok() ? item.value().asObject() : DispatchPtr();
        }
        readyPromise.set_value(bool(station));
        if (station) {
            go.wait();
            std::this_thread::sleep_for(std::chrono::milliseconds(PingAfterMs));
            (void)::send(descriptor, ping.constData(), static_cast<size_t>(ping.size()), MSG_NOSIGNAL);
            loggedOff = station->call(u"logoffUser"_s).ok();
        }
        done = true;
    });
    const bool deskReady = ready.wait_for(std::chrono::seconds(30)) == std::future_status::ready && ready.get();
    goPromise.set_value();
    const DispatchResult paused =
        deskReady ? s.hooks->call(u"PauseSeconds"_s, {Variant(seconds), Variant(HoldMs), Variant(cameAfter)})
                  : DispatchResult();
    // The station's own messages are read on this thread meanwhile.
    const bool stored = deskReady && test::runEventsUntil(
        [&] { return done.load() && s.one(u"SELECT bIsBill FROM Billing"_s) == u"True"_s; }, 20000);
    desk.join();
    if (!deskReady)
        return ::testing::AssertionFailure() << "the desk found no station";
    if (!paused.ok() || toLong(paused.value()) != seconds)
        return ::testing::AssertionFailure() << "not paused";
    if (!loggedOff || !stored)
        return ::testing::AssertionFailure() << "the desk's logoff was not handled";
    return ::testing::AssertionSuccess();
}

// A logoff from the desk sent during a long pause is handled at the time it
// was sent, in order with the seconds made up: 65 s after the logon in a
// 300 s pause the bill holds 2 minutes, 130 s after it in a 12-minute pause 3,
// 58 s after it 1; the rest of the pause made up charges nothing more.
TEST(HeldServerOverTheWire, ALogoffFromTheDeskSentDuringAPauseIsChargedOnlyUpToTheTimeItWasSent)
{
    const struct {
        std::int32_t paused;
        std::int32_t logoffAfter;
        int minutes;
    } cases[] = {{300, 65, 2}, {720, 130, 3}, {300, 58, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.paused) + " s, " + std::to_string(c.logoffAfter));
        BillingServer s;
        ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks));
        ASSERT_TRUE(s.openShiftAndLogOn());
        ASSERT_TRUE(deskLogsOffDuringPause(s, c.paused, c.logoffAfter));
        EXPECT_EQ(s.minutesCharged(), c.minutes);
        ASSERT_TRUE(tickUntilMadeUp(s, c.paused / SecondCatchUpRounds + 2));
        EXPECT_EQ(s.minutesCharged(), c.minutes);
        EXPECT_TRUE(s.server.terminate());
    }
}

// A logon that came during a pause is charged none of it, though what came
// before it is handled at its own time.
TEST(HeldServerOverTheWire, ALogonThatCameDuringAPauseIsChargedNoneOfIt)
{
    BillingServer s;
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks));
    ASSERT_TRUE(s.openShift());
    ASSERT_TRUE(s.connect(s.client, test::ClientName));
    ASSERT_TRUE(sendDuringPause(s, {{s.client.get(), test::Logon}}, 300, 60));
    EXPECT_TRUE(test::runEventsUntil([&] { return s.minutesCharged() == 1; }, 10000));
    ASSERT_TRUE(tickUntilMadeUp(s, 300 / SecondCatchUpRounds + 2));
    EXPECT_EQ(s.minutesCharged(), 1);
    ASSERT_TRUE(s.advance(60));
    EXPECT_EQ(s.minutesCharged(), 2);
    EXPECT_TRUE(s.server.terminate());
}

// A logon sent while the server is paused starts at its resume and is charged
// none of the seconds made up before it: 15 s after the resume, one minute.
TEST(HeldServerOverTheWire, ALogonSentDuringAPauseStartsAtTheResumeAndIsChargedNoneOfThePause)
{
    for (const std::int32_t paused : {90, 240}) {
        SCOPED_TRACE(paused);
        BillingServer s;
        ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks));
        ASSERT_TRUE(s.openShift());
        ASSERT_TRUE(s.connect(s.client, test::ClientName));
        ASSERT_TRUE(pause(s, paused));
        ASSERT_TRUE(s.logOn(*s.client));
        ASSERT_TRUE(s.advance(15));
        EXPECT_EQ(s.minutesCharged(), 1);
        ASSERT_TRUE(s.advance(45));
        EXPECT_EQ(s.minutesCharged(), 2);
        EXPECT_TRUE(s.server.terminate());
    }
}

// Paused for an hour with the station pinging meanwhile: the first ten
// minutes are made up, the rest not, and the event log says how much was left out.
TEST(HeldServerOverTheWire, APauseBeyondTheCapIsMadeUpToTheCapAndTheRestIsReported)
{
    BillingServer s;
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks));
    ASSERT_TRUE(s.openShiftAndLogOn());

    ASSERT_TRUE(whileHeld(s, *s.client, test::ClientName, u"PauseSeconds"_s, 3600));
    ASSERT_TRUE(tickUntilMadeUp(s, 40));
    // 600 s made up and 40 ticked after: charges at 0:59 ... 9:59 besides the logon's.
    EXPECT_EQ(s.minutesCharged(), 11);
    EXPECT_EQ(billingMinutesCounted(s), 10);
    EXPECT_EQ(s.one(u"SELECT COUNT(*) FROM EventLog WHERE elEvent LIKE "
                    "'The server could not tick for 3600 s%the last 3000 s are not%'"_s),
              u"1"_s);
    EXPECT_TRUE(s.client->isConnected());
    EXPECT_TRUE(s.server.terminate());
}

} // namespace
} // namespace ov
