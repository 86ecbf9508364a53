// The running server and the fake suite billing broker, a process of its own
// on the local socket: charges pushed as they are made, the broker leaving and
// a second one taking over, and a broker that stopped reading.
#include "tests/e2e/BillingServer.h"
#include "tests/support/FakeBroker.h"

namespace ov::test {
namespace {

using namespace Qt::StringLiterals;

// The ampersand in the description is there for the escaping check: the pushed XML must carry it
// as &amp;. PRN is the service that charge() bills, so this row must exist before the first
// charge.
const QString SuiteRows = uR"(
    UPDATE Workstations SET wsSuite = '7' WHERE wsName = 'PC1';
    INSERT INTO Services (sID, sType, sDescription, sUnit) VALUES ('PRN', 2, 'Print & copy', 'page');
)"_s;

struct SuiteServer : BillingServer {
    // One printing charge of PC1's session, as a page adds it.
    ::testing::AssertionResult charge()
    {
        // Needs PC1 logged on first: a null workstation or a null bill both end in the "no bill"
        // failure, and nothing is charged.
        const DispatchPtr ws = console->hub->get(u"Item"_s, {Variant(ClientName)}).value().asObject();
        const DispatchPtr bill = ws ? ws->get(u"currBill"_s).value().asObject() : nullptr;
        if (!bill)
            return ::testing::AssertionFailure() << "no bill";
        const Variant billId = bill->get(u"BillId"_s).value();
        const DispatchResult added = bill->call(u"AddQLTPrintingBill"_s, {billId, Variant(ClientName), Variant(u"ann"_s),
                                                                         Variant(u"PRN"_s), Variant(2.0), Variant(0.25)});
        if (!added.ok())
            return ::testing::AssertionFailure() << added.error().description.toStdString();
        return ::testing::AssertionSuccess();
    }

    // Uses EXPECT because a function that returns a value cannot use ASSERT; a refused call marks
    // the test failed, but the test goes on.
    Variant hubCall(const QString& member, Arguments args = {})
    {
        const DispatchResult result = console->hub->call(member, std::move(args));
        EXPECT_TRUE(result.ok()) << member.toStdString();
        return result.value();
    }
};

TEST(SuiteBillingOverTheWire, ChargesReachTheBrokerUntilItLeavesAndASecondTakesOver)
{
    SuiteServer s;
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks, SuiteRows));
    FakeBroker first;
    ASSERT_TRUE(first.start(s.server));
    ASSERT_TRUE(s.openShiftAndLogOn());

    ASSERT_TRUE(s.charge());
    ASSERT_TRUE(first.waitForCalls(1));
    // With a single charge made so far, the highest ID is the row that the broker must have been
    // sent.
    const QString id = s.one(u"SELECT MAX(ID) FROM QLTBilling"_s);
    const QString pushed = first.calls().front();
    EXPECT_TRUE(pushed.startsWith(u"NewBill <QLTBills><QLTBill><QLTID>"_s + id + u"</QLTID>"_s)) << pushed.toStdString();
    EXPECT_TRUE(pushed.endsWith(u"</QLTBill></QLTBills>"_s));
    EXPECT_TRUE(pushed.contains(u"<ServiceDescription>Print &amp; copy</ServiceDescription>"_s));
    // Delivery to the broker does not count as posting, so the pushed charge is still unposted.
    EXPECT_EQ(toLong(s.hubCall(u"NumOfUnpostedBills"_s)), std::optional<std::int32_t>(1));

    FakeBroker second;
    ASSERT_TRUE(second.start(s.server));
    // The first broker is still running here, yet this charge must go to the second; the first's
    // call count is checked at the end.
    ASSERT_TRUE(s.charge());
    ASSERT_TRUE(second.waitForCalls(1));
    s.hubCall(u"DisconnectBroker"_s);
    ASSERT_TRUE(second.waitForCalls(2));
    EXPECT_EQ(second.calls().back(), u"DisconnectOVServer"_s);
    ASSERT_TRUE(s.charge());
    // The condition never holds, so this runs events for the full 300 ms, giving a wrongly pushed
    // charge time to arrive before the counts are read.
    runEventsUntil([] { return false; }, 300);
    EXPECT_EQ(first.calls().size(), 1);
    // One NewBill and one DisconnectOVServer; the third charge reached neither broker but still
    // counts among the three unposted.
    EXPECT_EQ(second.calls().size(), 2);
    EXPECT_EQ(toLong(s.hubCall(u"NumOfUnpostedBills"_s)), std::optional<std::int32_t>(3));
}

TEST(SuiteBillingOverTheWire, ABrokerThatStoppedReadingLeavesTheServerServing)
{
    SuiteServer s;
    ASSERT_TRUE(s.start(0, BillingServer::Time::TestHooks, SuiteRows));
    FakeBroker broker;
    ASSERT_TRUE(broker.start(s.server));
    ASSERT_TRUE(s.openShiftAndLogOn());
    // Frozen only after the logon, so just the charges meet a broker that does not read.
    broker.freeze();
    constexpr int Charges = 300;
    // Each charge waits for the server's answers to several hub calls, so a server stuck on the
    // broker would fail here, and the index tells at which charge.
    for (int i = 0; i < Charges; ++i)
        ASSERT_TRUE(s.charge()) << i;
    EXPECT_EQ(toLong(s.hubCall(u"NumOfUnpostedBills"_s)), std::optional<std::int32_t>(Charges));
}

} // namespace
} // namespace ov::test
