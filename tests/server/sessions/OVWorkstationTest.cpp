#include "tests/support/HubFixture.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace ov {
namespace {

using test::HubFixture;

const QString IdleNoShiftAttributes = QStringLiteral("0|||0|0|||||13|0|||||||");

// More than 180 s without a message disconnects, also across midnight.
TEST(OVWorkstationTick, SilenceOfMoreThan180SecondsDisconnectsAlsoAcrossMidnight)
{
    struct Case {
        QTime lastMessage;
        int silentSeconds;
        bool disconnected;
    };
    const Case cases[] = {
        {QTime(12, 0), 180, false},
        {QTime(12, 0), 181, true},
        {QTime(23, 59), 180, false}, // 00:02:00
        {QTime(23, 59), 181, true},  // 00:02:01
        {QTime(23, 58, 30), 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastMessage.toString() + u'+' + QString::number(c.silentSeconds));
        HubFixture f;
        f.clock.setWallClock(QDateTime(QDate(2024, 3, 1), c.lastMessage));
        const auto client = f.hello(QStringLiteral("PC1"));
        f.clock.advanceSeconds(c.silentSeconds);
        f.hub->tickAll();
        EXPECT_EQ(f.hub->Count(), c.disconnected ? 0 : 1);
        EXPECT_EQ(client.record->closed, c.disconnected);
    }
}

TEST(OVWorkstationTick, AnyMessageResetsTheSilenceTimer)
{
    HubFixture f;
    const auto client = f.hello(QStringLiteral("PC1"));
    f.clock.advanceSeconds(170);
    f.say(client, QStringLiteral("25|"));
    f.clock.advanceSeconds(170);
    f.hub->tickAll();
    EXPECT_EQ(f.hub->Count(), 1);
}

// A message that came while the loop was held waits unread when the ticks
// after the hold judge silence: it came in time, and the station stays. Once
// read it is the last message, and silence past the limit from it disconnects.
TEST(OVWorkstationTick, AMessageWaitingUnreadIsNoSilence)
{
    struct Case {
        int silentSeconds; // when the ticks after the hold come
        bool unread;
        bool disconnected;
    };
    const Case cases[] = {
        {181, true, false},
        {3600, true, false}, // a long hold: the message still came before it was read
        {181, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.silentSeconds) + (c.unread ? " unread" : " nothing sent"));
        HubFixture f;
        const auto client = f.hello(QStringLiteral("PC1"));
        f.clock.advanceSeconds(c.silentSeconds);
        client.record->unread = c.unread;
        f.hub->tickAll();
        f.hub->tickAll();
        EXPECT_EQ(f.hub->Count(), c.disconnected ? 0 : 1);
        EXPECT_EQ(client.record->closed, c.disconnected);
        if (c.disconnected)
            continue;
        client.record->unread = false;
        f.say(client, QStringLiteral("25|"));
        f.clock.advanceSeconds(180);
        f.hub->tickAll();
        EXPECT_EQ(f.hub->Count(), 1);
        f.clock.advanceSeconds(1);
        f.hub->tickAll();
        EXPECT_EQ(f.hub->Count(), 0);
        EXPECT_TRUE(client.record->closed);
    }
}

// The silence runs on the monotonic clock: neither a change of summer time
// (in a zone named here, whatever the machine's) nor a step of the wall clock
// between two ticks counts as silence, and real silence still disconnects.
TEST(OVWorkstationTick, ChangesOfTheWallClockAreNoSilence)
{
    const QTimeZone berlin(QByteArrayLiteral("Europe/Berlin"));
    ASSERT_TRUE(berlin.isValid());
    const QDateTime springForward(QDate(2027, 3, 28), QTime(1, 59, 15), berlin);           // 02:00 CET -> 03:00 CEST
    const QDateTime fallBack = QDateTime(QDate(2027, 10, 31), QTime(0, 59, 15), QTimeZone::utc()).toTimeZone(berlin);
    const QDateTime utcNoon(QDate(2027, 6, 15), QTime(12, 0), QTimeZone::utc());
    struct Case {
        const char* name;
        QDateTime lastMessage;
        int stepSeconds; // the wall clock set on its own right after the message
        int silentSeconds;
        bool disconnected;
    };
    const Case cases[] = {
        {"summer time begins", springForward, 0, 120, false},
        {"summer time begins, silent", springForward, 0, 181, true},
        {"summer time ends", fallBack, 0, 120, false},
        {"summer time ends, silent", fallBack, 0, 181, true},
        {"stepped back 5 s", utcNoon, -5, 60, false},
        {"stepped back 5 s, at the limit", utcNoon, -5, 180, false},
        {"stepped back 5 s, silent", utcNoon, -5, 181, true},
        {"stepped forward an hour", utcNoon, 3600, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HubFixture f;
        f.clock.setWallClock(c.lastMessage);
        const auto client = f.hello(QStringLiteral("PC1"));
        f.clock.setWallClock(f.clock.now().addSecs(c.stepSeconds));
        for (int second = 0; second < c.silentSeconds; ++second) {
            f.clock.advanceSeconds(1);
            f.hub->tickAll();
        }
        EXPECT_EQ(f.hub->Count(), c.disconnected ? 0 : 1);
        EXPECT_EQ(client.record->closed, c.disconnected);
    }
}

// A page that writes ConnectTimer says when the last message came, as a time
// of day; from the next tick the silence runs from there on the monotonic clock.
TEST(OVWorkstationTick, AWrittenConnectTimerIsTheTimeOfTheLastMessage)
{
    struct Case {
        const char* name;
        int writtenSecondsAgo; // before the time of day of the write
        int stepSeconds;       // the wall clock set on its own after the next tick
        int silentSecondsAfter;
        bool disconnected;
    };
    const Case cases[] = {
        {"the current time", 0, 0, 180, false},
        {"the current time, then silent", 0, 0, 181, true},
        {"170 s ago", 170, 0, 10, false},
        {"170 s ago, then silent", 170, 0, 11, true},
        {"170 s ago, then the wall clock an hour on", 170, 3600, 10, false},
        {"170 s ago, then the wall clock 5 s back", 170, -5, 10, false},
        {"170 s ago, then the wall clock back, silent", 170, -5, 11, true},
        {"an hour ago", 3600, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HubFixture f;
        const auto client = f.hello(QStringLiteral("PC1"));
        const auto ws = f.hub->Item(QStringLiteral("PC1"));
        f.clock.advanceSeconds(170); // silent since the hello, with the same time of day
        ws->ConnectTimer = OVWorkstation::secondsOfDay(f.clock.now().addSecs(-c.writtenSecondsAgo));
        f.hub->tickAll();
        f.clock.setWallClock(f.clock.now().addSecs(c.stepSeconds));
        for (int second = 0; second < c.silentSecondsAfter; ++second) {
            f.clock.advanceSeconds(1);
            f.hub->tickAll();
        }
        EXPECT_EQ(f.hub->Count(), c.disconnected ? 0 : 1);
        EXPECT_EQ(client.record->closed, c.disconnected);
    }
}

TEST(OVWorkstationTick, VirtualWorkstationIsNeverSilentAndNeverSentTo)
{
    HubFixture f;
    const auto ws = f.hub->Add(10000, QStringLiteral("Table"), -1);
    f.clock.advanceSeconds(5000);
    for (int i = 0; i < 120; ++i)
        f.hub->tickAll();
    EXPECT_EQ(f.hub->Count(), 1);
    EXPECT_EQ(f.gate.pendingCount(), 0);
    EXPECT_TRUE(f.gate.isFree()); // nothing was ever sent
}

TEST(OVWorkstationTick, EverySixtiethTickSendsTheAttributeMessage)
{
    HubFixture f;
    const auto client = f.hello(QStringLiteral("PC1"));
    const auto ws = f.hub->Item(QStringLiteral("PC1"));
    const int before = client.sent().size();
    const int ticksToMinute = 60 - ws->tickCounter() % 60;
    for (int i = 1; i < ticksToMinute; ++i)
        ws->TimeTick();
    EXPECT_EQ(client.sent().size(), before);
    ws->TimeTick();
    ASSERT_EQ(client.sent().size(), before + 1);
    EXPECT_EQ(client.sent().last(), IdleNoShiftAttributes);
}

TEST(OVWorkstationState, EnableAndDisableTellConsolesOnceAndSendOneAttributeMessage)
{
    HubFixture f;
    f.openShift();
    const auto client = f.hello(QStringLiteral("PC1"));
    const auto console = f.console();
    const auto ws = f.hub->Item(QStringLiteral("PC1"));
    const int before = client.sent().size();

    ws->Disable();
    EXPECT_EQ(ws->wsState(), ovLocked);
    ws->Enable();
    EXPECT_EQ(ws->wsState(), ovIdle);
    ws->NoActiveShift();
    EXPECT_EQ(ws->wsState(), ovNoShift);

    const QStringList updates = console->callsOf(QStringLiteral("UpdateState"));
    ASSERT_EQ(updates.size(), 3);
    EXPECT_TRUE(updates[0].contains(QStringLiteral("<State>2</State>")));
    EXPECT_TRUE(updates[1].contains(QStringLiteral("<State>0</State>")));
    EXPECT_TRUE(updates[2].contains(QStringLiteral("<State>13</State>")));
    const QStringList sent = client.sent().mid(before);
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0].section(u'|', 9, 9), QStringLiteral("2"));
    EXPECT_EQ(sent[1].section(u'|', 9, 9), QStringLiteral("0"));
    EXPECT_EQ(sent[2].section(u'|', 9, 9), QStringLiteral("13"));
}

TEST(OVWorkstationState, LogoffWithoutShiftChangesNothingAndWithShiftTakesTheLogoffState)
{
    HubFixture f;
    const auto client = f.hello(QStringLiteral("PC1"));
    const auto ws = f.hub->Item(QStringLiteral("PC1"));
    const int before = client.sent().size();
    ws->logoffUser();
    EXPECT_EQ(ws->wsState(), ovNoShift);
    EXPECT_EQ(client.sent().size(), before);

    f.openShift();
    f.context.options.gLogoffState = 2;
    ws->logoffUser();
    EXPECT_EQ(ws->wsState(), ovLocked);
}

// Commands to the client: the code, then each field followed by "|".
TEST(OVWorkstationCommands, EachCommandSendsItsMessage)
{
    HubFixture f;
    const auto client = f.hello(QStringLiteral("PC1"));
    const auto ws = f.hub->Item(QStringLiteral("PC1"));
    ws->ActiveAppHwnd = 4242;
    struct Case {
        std::function<void()> command;
        QString message;
    };
    std::int16_t enable = -1, disable = 0;
    QString empty, text = QStringLiteral("Closing at 10");
    const Case cases[] = {
        {[&] { ws->ShutDown(); }, "7|"},
        {[&] { ws->EnableCtrlAltDel(enable); }, "13|-1|"},
        {[&] { ws->EnableCtrlAltDel(disable); }, "13|0|"},
        {[&] { ws->CleanUp(); }, "19|"},
        {[&] { ws->GetOpenApplications(); }, "37|"},
        {[&] { ws->CloseActiveApp(); }, "21|4242|"},
        {[&] { ws->CloseApplication(77); }, "21|77|"},
        {[&] { ws->CloseClient(); }, "22|"},
        {[&] { ws->SendClientMessage(empty); }, "27||"},
        {[&] { ws->SendClientMessage(text); }, "27|Closing at 10|"},
        {[&] { ws->SendTimeoutMessage(); }, "33|"},
        {[&] { ws->PlayTimeoutSound(); }, "34|"},
        {[&] { ws->Restart(); }, "28|"},
        {[&] { ws->DeleteMyDocs(); }, "44|"},
        {[&] { ws->DeleteIECache(); }, "42|"},
        {[&] { ws->DeleteIEHistory(); }, "43|"},
    };
    for (const Case& c : cases) {
        c.command();
        EXPECT_EQ(client.sent().last(), c.message);
    }
    EXPECT_EQ(ws->Reentrant(), 0);
}

TEST(OVWorkstationCommands, NothingIsSentWithoutASocketIndex)
{
    HubFixture f;
    const auto ws = f.hub->Add(0, QStringLiteral("Ghost"), 0);
    ws->ShutDown();
    EXPECT_TRUE(f.gate.isFree());
    EXPECT_EQ(ws->Reentrant(), 0);
}

// A command given while the workstation's previous message is being handed to
// its socket waits for it and follows it; Reentrant shows the wait.
TEST(OVWorkstationCommands, AMessageSentDuringAHandOverFollowsIt)
{
    HubFixture f;
    const auto client = f.hello(QStringLiteral("PC1"));
    const auto ws = f.hub->Item(QStringLiteral("PC1"));
    std::int16_t reentrantMeanwhile = 0;
    bool nested = false;
    client.record->afterSend = [&] {
        if (std::exchange(nested, true))
            return;
        ws->CleanUp();
        reentrantMeanwhile = ws->Reentrant();
    };
    ws->ShutDown();
    EXPECT_EQ(reentrantMeanwhile, 1);
    EXPECT_EQ(client.sent().mid(client.sent().size() - 2), (QStringList{"7|", "19|"}));
    EXPECT_EQ(ws->Reentrant(), 0);
}

// The dispatcher reads the code as the leading number of field 1, half to even.
TEST(OVWorkstationProtocol, CodeIsTheLeadingNumberRoundedHalfToEven)
{
    struct Case {
        QString message;
        bool answersDefaultUser;
    };
    const Case cases[] = {
        {"18|", true}, {" 18 |", true}, {"18abc|", true}, {"17.5|", true}, {"18.5|", true},
        {"19.5|", false}, {"x18|", false}, {"25|", false}, {"0|", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        HubFixture f;
        f.context.options.gDefaultUser = QStringLiteral("guest");
        const auto client = f.hello(QStringLiteral("PC1"));
        const int before = client.sent().size();
        f.say(client, c.message);
        EXPECT_EQ(client.sent().size() - before, c.answersDefaultUser ? 1 : 0);
        if (c.answersDefaultUser) {
            EXPECT_EQ(client.sent().last(), QStringLiteral("17|guest|"));
        }
    }
}

TEST(OVWorkstationProtocol, PasswordChangeWithoutCustomerIsRefusedWith1007)
{
    HubFixture f;
    const auto client = f.hello(QStringLiteral("PC1"));
    f.say(client, QStringLiteral("14|secret|"));
    EXPECT_EQ(client.sent().last(), QStringLiteral("16|1007|You are not allowed to change the password!|"));
}

TEST(OVWorkstationProtocol, LogonRequestKeepsAllocatedValuesEvenWhenAmountIsNoNumber)
{
    HubFixture f;
    const auto client = f.hello(QStringLiteral("PC1"));
    const auto ws = f.hub->Item(QStringLiteral("PC1"));
    f.say(client, QStringLiteral("1|anna|pw|30||12.5|"));
    EXPECT_EQ(ws->AllocatedTime, 30);
    EXPECT_DOUBLE_EQ(ws->AllocatedAmount, 12.5);
    f.say(client, QStringLiteral("1|anna|pw|45.5||lots|"));
    EXPECT_EQ(ws->AllocatedTime, 46);
    EXPECT_DOUBLE_EQ(ws->AllocatedAmount, 12.5);
}

TEST(OVWorkstationProtocol, AttributeMessageOfIdleWorkstationWithoutCustomer)
{
    HubFixture f;
    f.openShift();
    const auto client = f.hello(QStringLiteral("PC1"));
    EXPECT_EQ(client.sent().first(), QStringLiteral("0|||0|0|||||0|0|||||||"));
}

} // namespace
} // namespace ov
