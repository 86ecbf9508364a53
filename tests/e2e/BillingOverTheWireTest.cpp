// A customer session on the running server: a client logs on over TCP, the
// server's time is moved by hand through the test hooks, and the bill, the
// counters and the account are read back from the database.
#include "common/automation/Conversions.h"
#include "tests/e2e/ConsoleSession.h"
#include "tests/support/FakeWorkstation.h"

#include <gtest/gtest.h>

#include <memory>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

constexpr int SecondsPerMinute = 60;
// 2.00 paid at 1.20 an hour after a start-up fee of 1.00 runs out well before this.
constexpr int MostMinutes = 150;
// What a client says to show it is alive.
const QString Ping = u"25|"_s;
// Attribute message fields (code 0): the rounded total and the state.
constexpr int AmountField = 8;
constexpr int StateField = 9;
const QString Logon = u"1|ann|pw|0||0|"_s;

// An employee, 1.20 an hour with a start-up fee of 1.00 rounded to 0.50 for
// group Std on workstation group Games, PC1 in Games, and ann with 2.00 paid.
QString catalogue(int placeOpenBill)
{
    return uR"(
        INSERT INTO Employees (empID, Password) VALUES ('emp', 'pw');
        INSERT INTO PriceLists (plId, plTerms, plDefault, plRate) VALUES ('Hourly', 1, -1, 12000);
        INSERT INTO CustomerGroups (cgID, cgDefault, cgActive, cgOpenBills) VALUES ('Std', -1, -1, %1);
        INSERT INTO WorkstationGroups (wgID, wgDefault) VALUES ('Games', -1);
        INSERT INTO cgwg (cgwgCustomerGroup, cgwgWorkstationGroup, cgwgPrice, cgwgStartup, cgwgRoundTo, cgwgEnabled)
            VALUES ('Std', 'Games', 'Hourly', 10000, 5000, -1);
        INSERT INTO Workstations (wsName, wsVirtual, wsGroup) VALUES ('PC1', 0, 'Games');
        INSERT INTO Customers (cID, cPassword, cEnabled, cCredit, CGroup, cTotalAmount, cTotalPayment)
            VALUES ('ann', 'pw', -1, 0, 'Std', 0, 20000);
    )"_s.arg(placeOpenBill);
}

QStringList fieldsOf(const QString& message)
{
    return message.split(u'|');
}

struct BillingServer {
    test::ServerUnderTest server{QStringLiteral(OV_SERVER_PROGRAM)};
    std::unique_ptr<test::ConsoleSession> session;
    test::ConsoleSession* console = nullptr;
    DispatchPtr hooks;
    std::unique_ptr<test::FakeWorkstation> client;
    int attributesAtLogon = 0;

    // A first start makes the database; the second runs on the hooks' clock.
    ::testing::AssertionResult start(int placeOpenBill)
    {
        if (!server.start() || !server.terminate())
            return ::testing::AssertionFailure() << "first start: " << server.output().toStdString();
        if (!server.runSql(catalogue(placeOpenBill)))
            return ::testing::AssertionFailure() << "catalogue not stored";
        return restart();
    }

    ::testing::AssertionResult restart()
    {
        if (!server.start({u"OVSERVER_TEST_HOOKS=1"_s}))
            return ::testing::AssertionFailure() << "start: " << server.output().toStdString();
        session = std::make_unique<test::ConsoleSession>();
        console = session.get();
        if (!console->attach(server))
            return ::testing::AssertionFailure() << "no console";
        const DispatchResult created = console->client.create(u"OVServer2004.TestHooks"_s);
        if (!created.ok())
            return ::testing::AssertionFailure() << "no test hooks";
        hooks = created.value().asObject();
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult openShiftAndLogOn()
    {
        const DispatchResult shift =
            console->hub->call(u"doNewShift"_s, {Variant(std::int16_t{1}), Variant(u"emp"_s), Variant(u"pw"_s)});
        if (!shift.ok() || toLong(shift.value()) != 0)
            return ::testing::AssertionFailure() << "no shift: " << textOf(shift.value()).toStdString();
        client = std::make_unique<test::FakeWorkstation>(server.tcpPort());
        if (!client->connectToServer())
            return ::testing::AssertionFailure() << "no connection";
        client->hello(u"PC1"_s);
        if (!client->waitForCode(35))
            return ::testing::AssertionFailure() << "no settings";
        const int attributesBefore = client->receivedWithCode(0).size();
        client->send(Logon);
        if (!client->waitForCode(0, attributesBefore + 1))
            return ::testing::AssertionFailure() << client->received().join(u'\n').toStdString();
        attributesAtLogon = attributesBefore + 1;
        return ::testing::AssertionSuccess();
    }

    void advanceOneMinute()
    {
        if (client)
            client->send(Ping); // a silent client would be taken for gone
        test::runEventsUntil([] { return false; }, 1);
        const DispatchResult moved = hooks->call(u"AdvanceSeconds"_s, {Variant(std::int32_t{SecondsPerMinute})});
        ASSERT_TRUE(moved.ok()) << moved.error().description.toStdString();
    }

    QStringList lastAttributes() const { return fieldsOf(client->receivedWithCode(0).last()); }
    QString one(const QString& sql) const
    {
        const QStringList rows = server.rows(sql);
        return rows.size() == 1 ? rows.front() : u"<%1 rows>"_s.arg(rows.size());
    }
    int minutesCharged() const
    {
        return one(u"SELECT bdServiceQuantity FROM BillingDetails WHERE bdServiceType = 1"_s).toDouble();
    }
};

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

} // namespace
} // namespace ov
