/*
 * Exercises the hub from the workstation's end of the line: a test opens a connection, feeds it
 * text messages and then looks at what was sent back, at the workstations the hub holds and at the
 * rows and log lines in the store. A hello, message 5, has to come first, since it ties the
 * connection's number to a named workstation; a logon sent before it has no effect. Closing the
 * connection, or staying silent too long, takes the workstation out of the hub again.
 */
#include "tests/support/HubFixture.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using test::HubFixture;

TEST(ClientConnections, HelloRegistersSendsSettingsAndRecordsTheWorkstation)
{
    HubFixture f;
    // The hello carries no group, so password and language can reach the workstation only through
    // the default group set on the next line.
    f.store.groups.push_back({"4", -1, QStringLiteral("s3cret"), {}, QStringLiteral("German"), -1});
    f.store.defaultGroup = "4";
    f.context.options.gUseSecurityProfiles = -1;
    f.context.options.gWorkstationWindowOnTop = -1;
    const auto console = f.console();

    const auto client = f.connect();
    // The blanks around the message are deliberate: they must not end up in a field or hide the
    // leading 5.
    f.say(client, QStringLiteral("  5|PC7|DESK-7|10.0.0.7|Windows 10|  "));

    EXPECT_EQ(client.sent(), (QStringList{"0|||0|0|||||13|0|||||||", "35|-1|s3cret|-1|0|-1|"}));
    ASSERT_EQ(client.record->bytes.size(), 2);
    // Compares the raw bytes too, so a change to the key or the scrambling fails here even if the
    // readable text still matches.
    EXPECT_EQ(client.record->bytes[1], sockcomm::scramble("35|-1|s3cret|-1|0|-1|", sockcomm::ServerKey));
    ASSERT_EQ(f.store.workstations.size(), 1u);
    const WorkstationRow& row = f.store.workstations.front();
    EXPECT_EQ(row.wsName, QStringLiteral("PC7"));
    EXPECT_EQ(row.wsWinVersion, QStringLiteral("Windows 10"));
    EXPECT_FALSE(row.wsVirtual);
    EXPECT_EQ(row.wsGroup, QStringLiteral("4"));
    EXPECT_EQ(f.store.logTexts(), QStringList{"PC7:Workstation: PC7 connected!"});
    EXPECT_EQ(console->callsOf(QStringLiteral("NewConnect")).size(), 1);

    const auto ws = f.hub->Item(QStringLiteral("PC7"));
    ASSERT_TRUE(ws);
    EXPECT_EQ(ws->ComputerName, QStringLiteral("DESK-7"));
    EXPECT_EQ(ws->ComputerIP, QStringLiteral("10.0.0.7"));
    EXPECT_EQ(ws->WorkstationGroup, QStringLiteral("4"));
    EXPECT_EQ(ws->DefaultLanguage, QStringLiteral("German"));
    EXPECT_EQ(ws->wsIndex, client.index);

    // A known workstation adds no second row.
    f.say(client, QStringLiteral("5|PC7|DESK-7|10.0.0.7|Windows 10|"));
    EXPECT_EQ(f.store.workstations.size(), 1u);
}

TEST(ClientConnections, OnlyAHelloRegistersAConnection)
{
    struct Case {
        QString first;
        bool registers;
    };
    // The first field is read as a number: 05 and a padded 5 count as 5, while a word or an empty
    // field does not. Surplus fields are ignored, and a name may have 255 characters but not 256.
    const Case cases[] = {
        {"1|anna|pw|0||0|", false},
        {"five|PC1|", false},
        {"|PC1|", false},
        {"05|PC1|c|ip|w|", true},
        {"   5|PC1|c|ip|w|", true},
        {"5|PC1|c|ip|w|6|7|8|9|10|11|12|", true},
        {"5|" + QString(255, u'P') + "|c|ip|w|", true},
        {"5|" + QString(256, u'P') + "|c|ip|w|", false}, // longer than any workstation's name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        HubFixture f;
        const auto client = f.connect();
        f.say(client, c.first);
        // Registration, the hub's entry, the answer and the log line stand or fall together; a
        // refused message leaves no trace in any of them.
        EXPECT_EQ(f.connections->registered(client.index), c.registers);
        EXPECT_EQ(f.hub->Count(), c.registers ? 1 : 0);
        EXPECT_EQ(client.sent().isEmpty(), !c.registers);
        EXPECT_EQ(f.store.log.empty(), !c.registers);
    }
}

TEST(ClientConnections, LogonBeforeHelloIsDroppedAndALaterHelloRegisters)
{
    HubFixture f;
    const auto client = f.connect();
    f.say(client, QStringLiteral("1|anna|pw|30||5|"));
    f.say(client, QStringLiteral("5|PC1|c|ip|w|"));
    const auto ws = f.hub->Item(QStringLiteral("PC1"));
    ASSERT_TRUE(ws);
    // Zero shows that the early logon was not kept and applied once the hello arrived.
    EXPECT_EQ(ws->AllocatedTime, 0);
}

TEST(ClientConnections, MessagesForAClosedConnectionAreDropped)
{
    HubFixture f;
    const auto client = f.hello(QStringLiteral("PC1"));
    f.connections->closed(client.index);
    f.say(client, QStringLiteral("5|PC1|c|ip|w|"));
    EXPECT_EQ(f.hub->Count(), 0);
}

TEST(ClientConnections, ConnectionNumbersSkipIndicesThatVirtualWorkstationsHold)
{
    HubFixture f;
    f.hub->Add(1, QStringLiteral("Table1"), -1);
    f.hub->Add(3, QStringLiteral("Table3"), -1);
    // With 1 and 3 taken, the first connection gets 2 and the next steps over 3 to 4.
    EXPECT_EQ(f.connect().index, 2);
    EXPECT_EQ(f.connect().index, 4);

    // And a virtual workstation joining later skips numbers that connections hold.
    f.hub->VirtualWsIndex = 4;
    // The counter stands at 4, which a connection holds, so the workstation gets 5 and the counter
    // moves on to 6.
    f.hub->NewVirtualWsAdded(QStringLiteral("Table5"), QStringLiteral("1"));
    EXPECT_EQ(f.hub->Item(QStringLiteral("Table5"))->wsIndex, 5);
    EXPECT_EQ(f.hub->VirtualWsIndex, 6);
}

TEST(ClientConnections, ConnectionNumbersAreNotReused)
{
    HubFixture f;
    const auto first = f.connect();
    f.connections->closed(first.index);
    // A fresh number keeps a late message for the closed connection from reaching its successor.
    EXPECT_EQ(f.connect().index, first.index + 1);
}

} // namespace
} // namespace ov

namespace ov {
namespace {

TEST(ClientConnections, ASecondHelloUnderAnotherNameKeepsTheKeyAndStillDisconnects)
{
    test::HubFixture f;
    const auto client = f.hello(QStringLiteral("PC1"));
    // Marks where the answers to the first hello end, so that only those to the second are
    // compared below.
    const qsizetype answeredFirst = client.sent().size();
    f.say(client, QStringLiteral("5|Renamed|c|ip|w|"));
    EXPECT_EQ(f.hub->Item(QStringLiteral("PC1"))->wsName, QStringLiteral("Renamed"));
    EXPECT_EQ(f.hub->Item(QStringLiteral("Renamed")), nullptr);
    // As docs/workstation-protocol.md has it: the settings alone, and the new name's own row and log line.
    EXPECT_EQ(client.sent().mid(answeredFirst), QStringList{"35|0||0|0|0|"});
    ASSERT_EQ(f.store.workstations.size(), 2u);
    EXPECT_EQ(f.store.workstations.back().wsName, QStringLiteral("Renamed"));
    EXPECT_EQ(f.store.logTexts().back(), QStringLiteral("Renamed:Workstation: Renamed connected!"));
    // The entry is still filed under PC1, so a removal that looked it up by its present name would
    // leave it behind.
    f.connections->closed(client.index);
    EXPECT_EQ(f.hub->Count(), 0);
}

} // namespace
} // namespace ov

namespace ov {
namespace {

TEST(ClientConnections, MalformedBytesAreDroppedAndDoNotResetTheSilenceTimer)
{
    test::HubFixture f;
    const auto client = f.hello(QStringLiteral("PC1"));
    f.clock.advanceSeconds(170);
    f.connections->received(client.index, QByteArray("\x05\x01", 2)); // a leftover byte after the key
    f.clock.advanceSeconds(20);
    // By now 190 seconds have passed since the hello. Had the malformed bytes counted as a sign of
    // life, the silence would be just 20 and the workstation would stay.
    f.hub->tickAll();
    EXPECT_EQ(f.hub->Count(), 0);
}

} // namespace
} // namespace ov
