// A session over the wire while the server's time of day jumps: at the
// changes of summer time in a zone that has them, and when the system clock
// is stepped back right after the stations spoke. The session bills a minute
// a minute, no station is taken for gone, and real silence still is.
#include "tests/e2e/BillingServer.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

using test::BillingServer;
using test::FakeWorkstation;
using test::StateField;

const QString IdleStation = u"PC2"_s;
const QString IdleStationRow =
    u"INSERT INTO Workstations (wsName, wsVirtual, wsGroup) VALUES ('PC2', 0, 'Games');"_s;

struct ClockChange {
    const char* name;
    const char* zone;
    const char* clockStart;  // an instant, with its offset
    int stepBackAfterSpeaking; // seconds the wall clock goes back right after the first messages
};

void PrintTo(const ClockChange& change, std::ostream* out)
{
    *out << change.name;
}

class ClockChanges : public ::testing::TestWithParam<ClockChange> {};

std::int32_t stationCount(const BillingServer& s)
{
    return toLong(s.console->hub->get(u"Count"_s).value()).value_or(-1);
}

// Each station sends a message and the server has read it. The clock stands
// still between two advances, so the time of the last message is first set
// to one no message gives; the message sets it back to the time of day.
::testing::AssertionResult speak(BillingServer& s, const std::vector<std::pair<FakeWorkstation*, QString>>& stations)
{
    const Variant unheard(std::int32_t{-1});
    for (const auto& [station, name] : stations) {
        const DispatchResult ws = s.console->hub->get(u"Item"_s, {Variant(name)});
        if (!ws.ok() || !ws.value().asObject() || !ws.value().asObject()->let(u"ConnectTimer"_s, unheard).ok())
            return ::testing::AssertionFailure() << name.toStdString() << " is not in the hub";
        station->send(test::Ping);
        if (!test::runEventsUntil([&] { return !(s.connectTimer(name) == unheard); }, 5000))
            return ::testing::AssertionFailure() << name.toStdString() << " was not heard";
    }
    return ::testing::AssertionSuccess();
}

TEST_P(ClockChanges, TheSessionBillsAMinuteAMinuteAndOnlyASilentStationIsDisconnected)
{
    const ClockChange& c = GetParam();
    BillingServer s;
    s.zone = QString::fromLatin1(c.zone);
    s.clockStart = QString::fromLatin1(c.clockStart);
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks, IdleStationRow));
    ASSERT_TRUE(s.openShiftAndLogOn());
    std::unique_ptr<FakeWorkstation> idle;
    ASSERT_TRUE(s.connect(idle, IdleStation));
    ASSERT_EQ(s.minutesCharged(), 1);

    int attributes = s.attributesAtLogon;
    // Three minutes across the change, both stations speaking each minute.
    for (int minute = 1; minute <= 3; ++minute) {
        SCOPED_TRACE(minute);
        ASSERT_TRUE(speak(s, {{s.client.get(), test::ClientName}, {idle.get(), IdleStation}}));
        if (minute == 1 && c.stepBackAfterSpeaking != 0) {
            const DispatchResult stepped =
                s.hooks->call(u"StepWallClock"_s, {Variant(std::int32_t{-c.stepBackAfterSpeaking})});
            ASSERT_TRUE(stepped.ok()) << stepped.error().description.toStdString();
        }
        ASSERT_TRUE(s.advance(test::SecondsPerMinute));
        ASSERT_TRUE(s.client->waitForCode(0, ++attributes)) << s.client->received().join(u'\n').toStdString();
        EXPECT_EQ(s.lastAttributes()[StateField], u"1"_s);
        EXPECT_EQ(s.minutesCharged(), 1 + minute);
        EXPECT_EQ(stationCount(s), 2);
    }
    EXPECT_TRUE(s.client->isConnected());
    EXPECT_TRUE(idle->isConnected());

    // The idle station has been silent for the last minute and stays so: 180 s
    // are allowed, the next second is not.
    for (int minute = 1; minute <= 2; ++minute) {
        ASSERT_TRUE(speak(s, {{s.client.get(), test::ClientName}}));
        ASSERT_TRUE(s.advance(test::SecondsPerMinute));
    }
    EXPECT_EQ(stationCount(s), 2);
    ASSERT_TRUE(speak(s, {{s.client.get(), test::ClientName}}));
    ASSERT_TRUE(s.advance(1));
    EXPECT_EQ(stationCount(s), 1);
    EXPECT_TRUE(idle->waitUntilClosedByServer());
    EXPECT_EQ(s.minutesCharged(), 6);
    EXPECT_EQ(s.lastAttributes()[StateField], u"1"_s);
    EXPECT_TRUE(s.client->isConnected());
    EXPECT_TRUE(s.server.terminate());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClockChanges,
    ::testing::Values(
        // At 02:00 the local clock goes on to 03:00.
        ClockChange{"SummerTimeBegins", "Europe/Berlin", "2027-03-28T01:59:15+01:00", 0},
        // At 03:00 the local clock goes back to 02:00.
        ClockChange{"SummerTimeEnds", "Europe/Berlin", "2027-10-31T02:59:15+02:00", 0},
        // A time service sets a clock that ran ahead back by 5 s.
        ClockChange{"StepBackFiveSeconds", "UTC", "2027-06-15T12:00:15+00:00", 5}),
    [](const ::testing::TestParamInfo<ClockChange>& info) { return std::string(info.param.name); });

} // namespace
} // namespace ov
