#include "tests/support/HubFixture.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

TEST(HubMembers, ConsoleReachesWorkstationsByNameByPositionAndByEnumeration)
{
    test::HubFixture f;
    f.hello(QStringLiteral("PC1"));
    f.hello(QStringLiteral("PC2"));
    Dispatch& hub = *f.hub;

    const DispatchResult byName = hub.get(QString(), {Variant("pc2")}); // the default member
    ASSERT_TRUE(byName.ok());
    EXPECT_EQ(textOf(byName.value().asObject()->get(QStringLiteral("wsName")).value()), QStringLiteral("PC2"));
    const DispatchResult byPosition = hub.get(QStringLiteral("Item"), {Variant(std::int32_t(1))});
    EXPECT_EQ(byPosition.value().asObject().get(), f.hub->Item(QStringLiteral("PC1")).get());
    EXPECT_FALSE(hub.get(QStringLiteral("item"), {Variant("nobody")}).value().asObject());
    EXPECT_EQ(hub.get(QStringLiteral("COUNT")).value(), Variant(std::int32_t(2)));

    const DispatchResult all = hub.call(QString::fromLatin1(EnumeratorMember));
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(all.value().asArray().size(), 2);
}

TEST(HubMembers, ByReferenceArgumentsComeBack)
{
    test::HubFixture f;
    f.hub->SetServerSettigns(QStringLiteral("cafe"), QStringLiteral("8001"), QStringLiteral("/srv"));
    Arguments args(4);
    ASSERT_TRUE(f.hub->invoke(QStringLiteral("ServerSettings"), CallKind::Method, args).ok());
    EXPECT_EQ(args[0], Variant("cafe"));
    EXPECT_EQ(args[3], Variant("/srv"));

    f.store.employees.push_back({QStringLiteral("ann"), QStringLiteral("pw")});
    Arguments emp(1);
    const DispatchResult list = f.hub->invoke(QStringLiteral("Emp"), CallKind::Method, emp);
    EXPECT_EQ(emp[0], Variant(std::int32_t(1)));
    EXPECT_EQ(list.value().asArray().size(), 2);
}

TEST(HubMembers, ShiftAndOptionMembersWorkByName)
{
    test::HubFixture f;
    f.store.employees.push_back({QStringLiteral("ann"), QStringLiteral("pw")});
    Dispatch& hub = *f.hub;
    EXPECT_EQ(hub.call(QStringLiteral("doNewShift"), {Variant(std::int16_t(1)), Variant("ann"), Variant("bad")}).value(),
              Variant(std::int16_t(1)));
    EXPECT_EQ(hub.call(QStringLiteral("doNewShift"), {Variant(std::int16_t(1)), Variant("ann"), Variant("pw")}).value(),
              Variant(std::int16_t(0)));
    EXPECT_EQ(hub.get(QStringLiteral("isActiveShift")).value(), Variant(true));
    EXPECT_EQ(hub.get(QStringLiteral("shiftName")).value(), Variant("ann"));
    hub.call(QStringLiteral("SetOption"), {Variant("DefaultUser"), Variant("guest")});
    EXPECT_EQ(hub.call(QStringLiteral("getOption"), {Variant("defaultuser")}).value(), Variant("guest"));
    EXPECT_FALSE(hub.call(QStringLiteral("NoSuchMember")).ok());
    const DispatchResult logged = hub.get(QStringLiteral("loggedCustomers"));
    ASSERT_TRUE(logged.ok() && logged.value().asObject());
    EXPECT_EQ(logged.value().asObject()->get(QStringLiteral("Count")).value(), Variant(std::int32_t(0)));
}

TEST(WorkstationMembers, VariablesAndCommandsWorkByName)
{
    test::HubFixture f;
    const auto client = f.hello(QStringLiteral("PC1"));
    Dispatch& ws = *f.hub->Item(QStringLiteral("PC1"));
    EXPECT_TRUE(ws.let(QStringLiteral("password"), Variant("x")).ok());
    EXPECT_EQ(ws.get(QStringLiteral("Password")).value(), Variant("x"));
    EXPECT_FALSE(ws.let(QStringLiteral("AllocatedTime"), Variant("many")).ok());
    EXPECT_EQ(ws.get(QStringLiteral("wsState")).value(), Variant(std::int32_t(ovNoShift)));
    EXPECT_EQ(ws.get(QStringLiteral("CurrentUser")).value(), Variant(QString()));
    EXPECT_FALSE(ws.get(QStringLiteral("CanChangePassword")).ok()); // no customer
    EXPECT_FALSE(ws.get(QStringLiteral("RateGroup")).ok());
    ws.call(QStringLiteral("SendClientMessage"), {Variant("hi")});
    EXPECT_EQ(client.sent().last(), QStringLiteral("27|hi|"));
    EXPECT_EQ(ws.get(QStringLiteral("Parent")).value().asObject().get(), f.hub.get());
}

} // namespace
} // namespace ov
