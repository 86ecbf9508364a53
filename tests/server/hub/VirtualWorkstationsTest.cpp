/*
 * Puts virtual workstations into a hub in two ways, from stored rows and by direct calls, then
 * disconnects one. Outcomes are read from the hub's entries and from the calls a console recorded,
 * so the console is opened before the step whose messages are counted.
 */
#include "tests/support/HubFixture.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

TEST(VirtualWorkstations, StoredRowsJoinWithIndicesFrom10000)
{
    test::HubFixture f;
    f.store.workstations = {{"PC1", {}, false, "1", {}, {}},
                            {"Bar1", {}, true, "2", {}, {}},
                            {"Bar2", {}, true, std::nullopt, {}, {}},
                            {"Bar3", {}, true, "3", {}, {}}};
    const auto console = f.console();
    f.hub->ConnectVirtualWorkstations();

    // Four rows are stored but three join: PC1 is the one whose third field is false.
    ASSERT_EQ(f.hub->Count(), 3);
    const QString names[] = {"Bar1", "Bar2", "Bar3"};
    // Bar2 is stored with no group at all, which reads back as an empty string.
    const QString groups[] = {"2", "", "3"};
    for (int i = 0; i < 3; ++i) {
        const auto ws = f.hub->Item(names[i]);
        EXPECT_EQ(ws->wsIndex, 10000 + i);
        EXPECT_EQ(ws->wsVirtual, -1);
        EXPECT_EQ(ws->WorkstationGroup, groups[i]);
        EXPECT_EQ(ws->wsState(), ovNoShift);
    }
    EXPECT_EQ(f.hub->VirtualWsIndex, 10003);
    const QStringList connects = console->callsOf(QStringLiteral("NewConnect"));
    ASSERT_EQ(connects.size(), 3);
    // The first message carries one workstation and the third carries three, so the list grows
    // with the joins.
    EXPECT_EQ(connects[0].count(QStringLiteral("<Workstation>")), 1);
    EXPECT_EQ(connects[2].count(QStringLiteral("<Workstation>")), 3);
    EXPECT_EQ(f.store.log.size(), 3u);
}

TEST(VirtualWorkstations, AddingAKnownNameReusesItAndStillAdvancesTheIndex)
{
    test::HubFixture f;
    f.hub->NewVirtualWsAdded(QStringLiteral("Bar1"), QStringLiteral("2"));
    const auto first = f.hub->Item(QStringLiteral("Bar1"));
    f.hub->NewVirtualWsAdded(QStringLiteral("bar1"), QStringLiteral("5"));
    EXPECT_EQ(f.hub->Count(), 1);
    EXPECT_EQ(f.hub->Item(QStringLiteral("Bar1")), first);
    // The first add took 10000; the second, matched despite its lower-case name, moves the same
    // object to 10001 and leaves 10002 as next.
    EXPECT_EQ(first->wsIndex, 10001);
    EXPECT_EQ(first->WorkstationGroup, QStringLiteral("5"));
    EXPECT_EQ(f.hub->VirtualWsIndex, 10002);
}

TEST(VirtualWorkstations, RemovingOneClosesNoConnectionAndIsReported)
{
    test::HubFixture f;
    const auto client = f.hello(QStringLiteral("PC1"));
    f.hub->NewVirtualWsAdded(QStringLiteral("Bar1"), QString());
    const auto console = f.console();
    f.hub->Item(QStringLiteral("Bar1"))->Disconnect();
    EXPECT_FALSE(client.record->closed);
    EXPECT_EQ(console->callsOf(QStringLiteral("wsDisconnect")).size(), 1);
    EXPECT_EQ(f.hub->Count(), 1);
}

} // namespace
} // namespace ov
