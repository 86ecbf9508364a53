#include "common/automation/Conversions.h"
#include "server/hub/OVWorkstations.h"
#include "server/sessions/OVWorkstation.h"
#include "server/sessions/ServerContext.h"
#include "tests/support/FakeHubStore.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

// A context that nobody filled: every service is a stand-in, so the hub and a
// workstation run their members without checking for services, and refuse
// what needs one.
TEST(ServerContext, AHubRunsOnAContextThatHoldsOnlyStandIns)
{
    ServerContext context;
    auto hub = std::make_shared<OVWorkstations>(context);
    const auto ws = hub->Add(3, QStringLiteral("PC1"), 0);
    ASSERT_NE(ws, nullptr);

    for (const char* message : {"5|PC1|PC-1|10.0.0.1|Win|", "1|ann|pw|0|0|0|", "20|k|1|c:/games/x.exe|77|", "14|new|"}) {
        ws->Process(WireMessage(QString::fromLatin1(message)));
    }
    EXPECT_EQ(ws->ActiveApp, QStringLiteral("x.exe"));
    QString user = QStringLiteral("ann"), password = QStringLiteral("pw");
    Variant code, text;
    EXPECT_EQ(ws->LogonCustomer(user, password, code, text, 0, 0, 0, 0), Variant(false));
    EXPECT_EQ(ws->wsState(), ovNoShift);
    EXPECT_EQ(hub->doNewShift(1, QStringLiteral("ann"), QStringLiteral("pw")), OVWorkstations::ShiftRefused);
    EXPECT_EQ(hub->readOption(QStringLiteral("AutomaticShift")), std::nullopt);
    EXPECT_EQ(hub->hwnd(), 0);
    hub->ConnectVirtualWorkstations();
    EXPECT_EQ(hub->Count(), 1);
    hub->ServerDown();
    EXPECT_EQ(hub->Count(), 0);
}

// A reported line goes to standard error once: an event log that refuses it
// for the store's own reason (its lock), which the line says already, adds
// no second line; one that refuses it for another reason says so once.
TEST(ServerContext, AReportIsNotFollowedByASecondLineForTheSameCause)
{
    const struct {
        Failure refusal;
        bool secondLine;
    } cases[] = {
        {Failure{5, QStringLiteral("Orvane.Connection"), QStringLiteral("database is locked")}, false},
        {Failure{13, QStringLiteral("Orvane.Connection"), QStringLiteral("database or disk is full")}, false},
        {Failure{19, QStringLiteral("Orvane.Connection"), QStringLiteral("constraint failed")}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal.description.toStdString());
        ServerContext context;
        test::FakeHubStore store;
        store.logFailure = c.refusal;
        context.store = &store;
        ::testing::internal::CaptureStderr();
        context.report(QStringLiteral("Server"), QStringLiteral("The bill 4 could not be written (database is locked)."));
        const QString said = QString::fromStdString(::testing::internal::GetCapturedStderr());
        EXPECT_EQ(said.count(QStringLiteral("The bill 4 could not be written")), 1) << said.toStdString();
        EXPECT_EQ(said.contains(QStringLiteral("The event log refused")), c.secondLine) << said.toStdString();
        EXPECT_EQ(said.count(u'\n'), c.secondLine ? 2 : 1) << said.toStdString();
    }
}

// Before the host has opened the bill store there are no bill objects: their
// members fail as calls on an absent object; the hub's own bill members find nothing.
TEST(ServerContext, BillMembersBeforeTheBillingServicesExist)
{
    ServerContext context;
    auto hub = std::make_shared<OVWorkstations>(context);
    Dispatch& members = *hub;
    for (const char* member : {"CloseBill", "CustomerPayment", "UserProperties", "MakeBillsAndAccountsTotals"})
        EXPECT_EQ(members.call(QString::fromLatin1(member), {Variant(std::int32_t(1)), Variant("ann"), Variant(1.0),
                                                             Variant(1.0)})
                      .error()
                      .code,
                  DispatchErrors::ObjectNotSet)
            << member;
    const DispatchResult open = members.call(QStringLiteral("OpenBills"));
    ASSERT_TRUE(open.ok());
    EXPECT_TRUE(open.value().isObject() && !open.value().asObject());
}

TEST(ServerContext, PuttingInNoServiceBringsBackTheStandIn)
{
    ServerContext context;
    test::FakeHubStore store;
    EXPECT_TRUE(context.store.holdsStandIn());
    context.store = &store;
    EXPECT_FALSE(context.store.holdsStandIn());
    context.log(QStringLiteral("Server"), QStringLiteral("one"));
    context.store = nullptr;
    EXPECT_TRUE(context.store.holdsStandIn());
    context.log(QStringLiteral("Server"), QStringLiteral("two"));
    EXPECT_EQ(store.logTexts(), QStringList{QStringLiteral("Server:one")});
}

// The late-bound Process member splits the caller's text as the connection
// does, hands it back trimmed and dispatches it.
TEST(ServerContext, TheProcessMemberHandsTheTrimmedTextBackAndDispatchesIt)
{
    ServerContext context;
    auto hub = std::make_shared<OVWorkstations>(context);
    const auto ws = hub->Add(3, QStringLiteral("PC1"), 0);
    ASSERT_NE(ws, nullptr);

    Arguments args{Variant(QStringLiteral("  20|k|1|c:/games/x.exe|77|  "))};
    ASSERT_TRUE(ws->invoke(QStringLiteral("Process"), CallKind::Method, args).ok());
    EXPECT_EQ(textOf(args[0]), QStringLiteral("20|k|1|c:/games/x.exe|77|"));
    EXPECT_EQ(ws->ActiveApp, QStringLiteral("x.exe"));
}

} // namespace
} // namespace ov
