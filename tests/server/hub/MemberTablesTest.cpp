#include "tests/support/HubFixture.h"

#include "server/sessions/OVApplications.h"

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

// Every public variable of the workstation, written by name with a value that
// must be converted to its declared type, and read back in that type.
TEST(WorkstationMembers, EveryPublicVariableIsReadableAndWritableByName)
{
    test::HubFixture f;
    f.hello(QStringLiteral("PC1"));
    Dispatch& ws = *f.hub->Item(QStringLiteral("PC1"));
    const auto whole = [](int v) { return Variant(static_cast<std::int16_t>(v)); };
    const auto apps = std::make_shared<OVApplications>();
    const auto otherHub = std::make_shared<OVWorkstations>(f.context);
    const DispatchPtr nothing;
    struct Case {
        const char* name;
        CallKind write;
        Variant written;
        Variant read;
    };
    const Case cases[] = {
        {"Reentrant", CallKind::PropertyLet, Variant("1"), whole(1)},
        {"wsName", CallKind::PropertyLet, Variant("PC9"), Variant("PC9")},
        {"wsIndex", CallKind::PropertyLet, Variant("7"), whole(7)},
        {"Password", CallKind::PropertyLet, Variant(12), Variant("12")},
        {"RemainingTime", CallKind::PropertyLet, Variant("5 min"), Variant("5 min")},
        {"ComputerName", CallKind::PropertyLet, Variant("desk"), Variant("desk")},
        {"ComputerIP", CallKind::PropertyLet, Variant("10.0.0.9"), Variant("10.0.0.9")},
        {"winVersion", CallKind::PropertyLet, Variant("5.1"), Variant("5.1")},
        {"wsVirtual", CallKind::PropertyLet, Variant(true), whole(-1)},
        {"idleTime", CallKind::PropertyLet, Variant(3.0), whole(3)},
        {"AllocatedTime", CallKind::PropertyLet, Variant("90"), Variant(std::int32_t(90))},
        {"AllocatedAmount", CallKind::PropertyLet, Variant("2.5"), Variant(2.5)},
        {"InternetActive", CallKind::PropertyLet, whole(-1), whole(-1)},
        {"ActiveApp", CallKind::PropertyLet, Variant("notepad.exe"), Variant("notepad.exe")},
        {"ActiveAppHwnd", CallKind::PropertyLet, whole(44), Variant(std::int32_t(44))},
        {"BillId", CallKind::PropertyLet, Variant("17"), Variant(std::int32_t(17))},
        {"Parent", CallKind::PropertySet, Variant(DispatchPtr(otherHub)), Variant(DispatchPtr(otherHub))},
        {"ConnectTimer", CallKind::PropertyLet, Variant(3600.0), Variant(std::int32_t(3600))},
        {"wsLangID", CallKind::PropertyLet, Variant("Greek"), Variant("Greek")},
        {"wsLangVersion", CallKind::PropertyLet, Variant("3"), Variant("3")},
        {"WorkstationGroup", CallKind::PropertyLet, Variant("G1"), Variant("G1")},
        {"AdvertisementProfile", CallKind::PropertyLet, Variant("Ads"), Variant("Ads")},
        {"SecureWorkstation", CallKind::PropertyLet, whole(-1), whole(-1)},
        {"SecurityPassword", CallKind::PropertyLet, Variant("s3"), Variant("s3")},
        {"DefaultLanguage", CallKind::PropertyLet, Variant("English"), Variant("English")},
        {"EnableMultiLanguage", CallKind::PropertyLet, Variant("-1"), whole(-1)},
        {"SendCleanupOptions", CallKind::PropertyLet, whole(-1), whole(-1)},
        {"currCustomer", CallKind::PropertySet, Variant(nothing), Variant(nothing)},
        {"ActiveProfile", CallKind::PropertyLet, Variant("Kids"), Variant("Kids")},
        {"ActiveWindowsUser", CallKind::PropertyLet, Variant("guest"), Variant("guest")},
        {"currBill", CallKind::PropertySet, Variant(nothing), Variant(nothing)},
        {"req", CallKind::PropertySet, Variant(DispatchPtr(apps)), Variant(DispatchPtr(apps))},
        {"rsp", CallKind::PropertySet, Variant(DispatchPtr(apps)), Variant(DispatchPtr(apps))},
        {"openApplications", CallKind::PropertySet, Variant(DispatchPtr(apps)), Variant(DispatchPtr(apps))},
        {"Suite", CallKind::PropertyLet, Variant("S1"), Variant("S1")},
        {"QLTCustomerID", CallKind::PropertyLet, Variant("Q7"), Variant("Q7")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        Arguments written{c.written};
        ASSERT_TRUE(ws.invoke(name, c.write, written).ok());
        const DispatchResult read = ws.get(name);
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(read.value(), c.read);
    }
}

TEST(WorkstationMembers, ObjectVariablesTakeOnlyTheirClassOrNothing)
{
    test::HubFixture f;
    f.hello(QStringLiteral("PC1"));
    Dispatch& ws = *f.hub->Item(QStringLiteral("PC1"));
    const DispatchPtr wrongClass = std::make_shared<OVApplications>();
    for (const char* name : {"Parent", "currCustomer", "currBill"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ws.setObject(QString::fromLatin1(name), wrongClass).error().code, DispatchErrors::TypeMismatch);
    }
    EXPECT_EQ(ws.get(QStringLiteral("Parent")).value().asObject(), f.hub); // unchanged
    EXPECT_EQ(ws.let(QStringLiteral("openApplications"), Variant("x")).error().code, DispatchErrors::UnknownMember);

    // Nothing as the window list reads as an empty list.
    ASSERT_TRUE(ws.setObject(QStringLiteral("openApplications"), nullptr).ok());
    EXPECT_TRUE(ws.call(QStringLiteral("DisplayOpenApp")).ok());
}

TEST(WorkstationMembers, AReentrantCountHeldByACallerStopsTheWorkstationsSends)
{
    test::HubFixture f;
    const auto client = f.hello(QStringLiteral("PC1"));
    Dispatch& ws = *f.hub->Item(QStringLiteral("PC1"));
    const qsizetype before = client.sent().size();
    ASSERT_TRUE(ws.let(QStringLiteral("Reentrant"), Variant(std::int16_t(1))).ok());
    ws.call(QStringLiteral("SendClientMessage"), {Variant("held")});
    EXPECT_EQ(client.sent().size(), before);
    ASSERT_TRUE(ws.let(QStringLiteral("Reentrant"), Variant(std::int16_t(0))).ok());
    EXPECT_EQ(ws.get(QStringLiteral("Reentrant")).value(), Variant(std::int16_t(0)));
    ws.call(QStringLiteral("SendClientMessage"), {Variant("free")});
    EXPECT_EQ(client.sent().last(), QStringLiteral("27|free|"));
}

} // namespace
} // namespace ov
