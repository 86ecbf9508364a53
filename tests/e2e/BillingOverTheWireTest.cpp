// A customer session on the running server: a client logs on over TCP, the
// server's time is moved by hand through the test hooks, and the bill, the
// counters and the account are read back from the database.
#include "tests/e2e/BillingServer.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

// 2.00 paid at 1.20 an hour after a start-up fee of 1.00 runs out well before this.
constexpr int MostMinutes = 150;

using test::AmountField;
using test::BillingServer;
using test::StateField;

TEST(BillingOverTheWire, TheSessionRunsMinuteByMinuteUntilTheMoneyRunsOutAndTheBillFollowsTheProfile)
{
    struct Case {
        const char* rule;
        int placeOpenBill;
        const char* open;
        bool accountMoves;
    };
    const Case cases[] = {{"left open", 0, "True", false}, {"closed", 3, "False", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        BillingServer s;
        ASSERT_TRUE(s.start(c.placeOpenBill));
        ASSERT_TRUE(s.openShiftAndLogOn());
        EXPECT_EQ(s.lastAttributes()[StateField], u"1"_s);
        EXPECT_EQ(s.lastAttributes()[AmountField], u"1.00"_s);
        EXPECT_EQ(s.minutesCharged(), 1);

        int minute = 0;
        while (s.lastAttributes()[StateField] == u"1"_s && minute < MostMinutes) {
            const int updatesBefore = s.console->console->callsOf(u"UpdateTime"_s).size();
            s.advanceOneMinute();
            ++minute;
            ASSERT_TRUE(s.console->waitForCall(u"UpdateTime"_s, updatesBefore + 1)) << minute;
            // Each minute brings the client its attributes.
            ASSERT_TRUE(s.client->waitForCode(0, s.attributesAtLogon + minute)) << minute;
            if (s.lastAttributes()[StateField] == u"1"_s)
                ASSERT_EQ(s.minutesCharged(), minute + 1) << "minute " << minute;
        }
        ASSERT_NE(s.lastAttributes()[StateField], u"1"_s) << "still billing after " << minute << " minutes";
        // The minute the money could not pay was taken back.
        EXPECT_EQ(s.minutesCharged(), minute);

        // The finished bill: stored, open or closed by the profile's rule, and
        // stamped with the bills counter, as are its lines.
        const QString counter = s.one(u"SELECT rsValue FROM RecordsSynchronizationID WHERE rsID = 'BSID'"_s);
        EXPECT_GT(counter.toInt(), 0);
        EXPECT_EQ(s.one(u"SELECT bIsBill, bOpen, bSynchID FROM Billing"_s), u"True|%1|%2"_s.arg(c.open, counter));
        EXPECT_EQ(s.one(u"SELECT DISTINCT bdSynchID FROM BillingDetails"_s), counter);
        const QString amount = s.one(u"SELECT bAmount FROM Billing"_s);
        EXPECT_EQ(s.one(u"SELECT cTotalAmount FROM Customers WHERE cID = 'ann'"_s), c.accountMoves ? amount : u"0"_s);
        EXPECT_EQ(s.one(u"SELECT COUNT(*) FROM CustomerAccountUpdates"_s), c.accountMoves ? u"1"_s : u"0"_s);
        EXPECT_TRUE(s.server.terminate());
    }
}

// A customer id typed with its letters in other case logs on, beyond ASCII
// letters too; the bill goes by the account's own id and its close charges
// the account.
TEST(BillingOverTheWire, ACustomerIdInOtherLetterCaseLogsOnAndItsAccountIsCharged)
{
    BillingServer s;
    ASSERT_TRUE(s.start(3, BillingServer::Time::TestHooks,
                        u"INSERT INTO Customers (cID, cPassword, cEnabled, CGroup, cTotalPayment, cExpirationDays)"
                        u" VALUES ('Jürgen', 'pw', -1, 'Std', 20000, -1);"_s));
    ASSERT_TRUE(s.openShift());
    ASSERT_TRUE(s.connect(s.client, test::ClientName));
    ASSERT_TRUE(s.logOn(*s.client, u"1|JÜRGEN|pw|0||0|"_s));
    EXPECT_EQ(s.one(u"SELECT bCustomer FROM Billing"_s), u"Jürgen"_s);

    const int attributesBefore = s.client->receivedWithCode(0).size();
    s.client->send(u"2|"_s);
    ASSERT_TRUE(s.client->waitForCode(0, attributesBefore + 1));
    const QString account = u"SELECT cTotalAmount FROM Customers WHERE cID = 'Jürgen'"_s;
    EXPECT_TRUE(test::runEventsUntil([&] { return s.one(account) != u"0"_s; }, 10000)) << "the account is not charged";
    EXPECT_EQ(s.one(u"SELECT bIsBill, bOpen FROM Billing"_s), u"True|False"_s);
    EXPECT_EQ(s.one(account), s.one(u"SELECT bAmount FROM Billing"_s));
    EXPECT_EQ(s.one(u"SELECT cauCustomer FROM CustomerAccountUpdates"_s), u"Jürgen"_s);
    EXPECT_TRUE(s.server.terminate());
}

TEST(BillingOverTheWire, NoOutsideCallerCanReplaceTheDatabaseConnectionAndLogonsGoOn)
{
    BillingServer s;
    ASSERT_TRUE(s.start(0));
    const DispatchPtr db = s.console->connection->call(u"OVDatabase"_s).value().asObject();
    ASSERT_TRUE(db);
    for (const char* connection : {"cnn", "cnhtm"}) {
        SCOPED_TRACE(connection);
        const DispatchResult replaced = db->setObject(QString::fromLatin1(connection), nullptr);
        EXPECT_FALSE(replaced.ok());
        EXPECT_EQ(replaced.error().code, DispatchErrors::PermissionDenied);
        const DispatchResult kept = db->get(QString::fromLatin1(connection));
        EXPECT_TRUE(kept.ok() && kept.value().isObject() && kept.value().asObject());
    }
    ASSERT_TRUE(s.openShiftAndLogOn());
    EXPECT_EQ(s.lastAttributes()[StateField], u"1"_s);
    EXPECT_EQ(s.one(u"SELECT COUNT(*) FROM Billing"_s), u"1"_s);
    EXPECT_TRUE(s.server.terminate());
}

TEST(BillingOverTheWire, ASessionCutByAKillIsStoredWithEveryChargedMinuteOnce)
{
    constexpr int MinutesBeforeTheKill = 5;
    BillingServer s;
    ASSERT_TRUE(s.start(0));
    ASSERT_TRUE(s.openShiftAndLogOn());
    for (int minute = 1; minute <= MinutesBeforeTheKill; ++minute) {
        s.advanceOneMinute();
        ASSERT_TRUE(s.console->waitForCall(u"UpdateTime"_s, minute));
    }
    ASSERT_EQ(s.minutesCharged(), MinutesBeforeTheKill + 1);
    const QString amountBeforeTheKill = s.one(u"SELECT bAmount FROM Billing"_s);
    EXPECT_EQ(s.one(u"SELECT bIsBill FROM Billing"_s), u"False"_s); // still running

    ASSERT_TRUE(s.server.killHard());
    s.client.reset();
    for (int start = 1; start <= 2; ++start) { // a second start must find nothing left to do
        SCOPED_TRACE(start);
        ASSERT_TRUE(s.restart());
        EXPECT_EQ(s.one(u"SELECT COUNT(*) FROM Billing"_s), u"1"_s);
        EXPECT_EQ(s.one(u"SELECT bIsBill, bOpen, bAmount FROM Billing"_s), u"True|True|"_s + amountBeforeTheKill);
        EXPECT_EQ(s.minutesCharged(), MinutesBeforeTheKill + 1);
        EXPECT_EQ(s.one(u"SELECT bSynchID FROM Billing"_s),
                  s.one(u"SELECT rsValue FROM RecordsSynchronizationID WHERE rsID = 'BSID'"_s));
        EXPECT_EQ(s.one(u"SELECT cTotalAmount, COUNT(cauID) FROM Customers LEFT JOIN CustomerAccountUpdates"
                          u" ON cauCustomer = cID"_s),
                  u"0|0"_s);
        ASSERT_TRUE(s.server.terminate());
    }
}

// A group that closes a session's bill at its end and charges the account:
// after a kill the next start leaves the bill open and the account untouched
// all the same, and the desk settles it in the next shift.
TEST(BillingOverTheWire, ABillCutByAKillStaysOpenWhateverTheGroupsRuleUntilTheDeskClosesIt)
{
    BillingServer s;
    ASSERT_TRUE(s.start(3));
    ASSERT_TRUE(s.openShiftAndLogOn());
    s.advanceOneMinute();
    ASSERT_TRUE(s.console->waitForCall(u"UpdateTime"_s, 1));
    const QString amount = s.one(u"SELECT bAmount FROM Billing"_s);
    ASSERT_TRUE(s.server.killHard());
    s.client.reset();

    ASSERT_TRUE(s.restart());
    const QString account = u"SELECT cTotalAmount, COUNT(cauID) FROM Customers LEFT JOIN CustomerAccountUpdates"
                            u" ON cauCustomer = cID"_s;
    EXPECT_EQ(s.one(u"SELECT bIsBill, bOpen, bAmount FROM Billing"_s), u"True|True|"_s + amount);
    EXPECT_EQ(s.one(account), u"0|0"_s);

    ASSERT_TRUE(s.openShift());
    const std::int32_t billId = s.one(u"SELECT bID FROM Billing"_s).toInt();
    const DispatchResult paid = s.console->hub->call(u"makePaid"_s, {Variant(billId)});
    ASSERT_TRUE(paid.ok());
    EXPECT_EQ(s.one(u"SELECT bOpen FROM Billing"_s), u"False"_s);
    EXPECT_EQ(s.one(account), amount + u"|1"_s);
    EXPECT_TRUE(s.server.terminate());
}

} // namespace
} // namespace ov
