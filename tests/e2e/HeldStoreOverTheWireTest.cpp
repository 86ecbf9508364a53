// Another program (a database browser) holds the write lock of the running
// server's database while a customer bills and logs off: nothing of the session
// may be lost, and the stations go on being served.
#include "tests/e2e/BillingServer.h"

#include "server/datastore/Connection.h"

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

using test::AmountField;
using test::BillingServer;
using test::StateField;

// The elapsed minutes of the bill in the attribute message.
constexpr int MinutesField = 6;
constexpr int MinutesBeforeTheHold = 3;
constexpr int MinutesDuringTheHold = 10;
const QString Bill = u" FROM Billing WHERE bID = 1"_s;
// Real seconds, each with one second of the server's time, for the kept bill to be written.
constexpr int SecondsToWrite = 10;

// The editor's own connection, in a write transaction until it ends it.
ConnectionPtr holdWriteLock(const BillingServer& s)
{
    ConnectionPtr editor = Connection::create();
    EXPECT_TRUE(editor->open(s.server.file(u"ov2004.mdb"_s)));
    EXPECT_TRUE(editor->executeScript(u"BEGIN IMMEDIATE"_s));
    return editor;
}

void bill(BillingServer& s, int minutes, int done = 0)
{
    for (int minute = done + 1; minute <= done + minutes; ++minute) {
        s.advanceOneMinute();
        ASSERT_TRUE(s.console->waitForCall(u"UpdateTime"_s, minute)) << minute;
        ASSERT_TRUE(s.client->waitForCode(0, s.attributesAtLogon + minute)) << minute;
    }
}

void logOff(BillingServer& s)
{
    const int attributesBefore = s.client->receivedWithCode(0).size();
    s.client->send(u"2|"_s);
    ASSERT_TRUE(s.client->waitForCode(0, attributesBefore + 1));
    ASSERT_NE(s.lastAttributes()[StateField], u"1"_s);
}

TEST(HeldStoreOverTheWire, ASessionBilledWhileTheStoreIsHeldIsChargedAsShownOnceItIsFree)
{
    BillingServer s;
    ASSERT_TRUE(s.start(3)); // the group closes every bill
    ASSERT_TRUE(s.openShiftAndLogOn());
    bill(s, MinutesBeforeTheHold);

    ConnectionPtr editor = holdWriteLock(s);
    bill(s, MinutesDuringTheHold, MinutesBeforeTheHold);
    std::unique_ptr<test::FakeWorkstation> second;
    ASSERT_TRUE(s.connect(second, u"PC2"_s)); // a station new to the store says hello meanwhile
    const QString shownMinutes = s.lastAttributes()[MinutesField];
    const QString shownAmount = s.lastAttributes()[AmountField];
    ASSERT_EQ(shownMinutes.toInt(), 1 + MinutesBeforeTheHold + MinutesDuringTheHold);
    logOff(s);
    EXPECT_EQ(s.one(u"SELECT bIsBill"_s + Bill), u"False"_s) << "the store took nothing yet";

    ASSERT_TRUE(editor->executeScript(u"COMMIT"_s));
    // The server tries the store again every few seconds of its one-second round.
    bool written = false;
    for (int second = 0; second < SecondsToWrite && !written; ++second) {
        test::runEventsUntil([] { return false; }, 1000);
        const DispatchResult moved = s.hooks->call(u"AdvanceSeconds"_s, {Variant(std::int32_t{1})});
        ASSERT_TRUE(moved.ok());
        written = s.one(u"SELECT bIsBill"_s + Bill) == u"True"_s;
    }
    ASSERT_TRUE(written) << s.server.output().toStdString();
    EXPECT_EQ(s.one(u"SELECT bOpen"_s + Bill), u"False"_s);
    EXPECT_EQ(s.one(u"SELECT bAmount"_s + Bill).toDouble(), shownAmount.toDouble());
    EXPECT_EQ(s.minutesCharged(), shownMinutes.toInt());
    EXPECT_EQ(s.one(u"SELECT cTotalAmount FROM Customers WHERE cID = 'ann'"_s).toDouble(), shownAmount.toDouble());
    EXPECT_EQ(s.one(u"SELECT COUNT(*) FROM CustomerAccountUpdates"_s), u"1"_s);
    EXPECT_EQ(s.one(u"SELECT bSynchID"_s + Bill),
              s.one(u"SELECT rsValue FROM RecordsSynchronizationID WHERE rsID = 'BSID'"_s));

    // The station that said hello during the hold bills now.
    ASSERT_TRUE(s.logOn(*second));
    EXPECT_EQ(s.one(u"SELECT COUNT(*) FROM Billing WHERE bWsName = 'PC2'"_s), u"1"_s);

    ASSERT_TRUE(s.server.terminate());
    const QString said = s.server.output();
    EXPECT_TRUE(said.contains(u"The bill 1 (customer ann, station PC1, %1 minutes, amount "_s.arg(shownMinutes)))
        << said.toStdString();
    EXPECT_TRUE(said.contains(u"is written now."_s)) << said.toStdString();
}

// A server stopped while the store still takes nothing says the bill in full,
// for the desk to enter it.
TEST(HeldStoreOverTheWire, AStopBeforeTheStoreIsFreeSaysEveryUnwrittenBillInFull)
{
    BillingServer s;
    ASSERT_TRUE(s.start(3));
    ASSERT_TRUE(s.openShiftAndLogOn());
    ConnectionPtr editor = holdWriteLock(s);
    bill(s, 2);
    const QString shownMinutes = s.lastAttributes()[MinutesField];
    const QString shownAmount = s.lastAttributes()[AmountField];

    ASSERT_TRUE(s.server.terminate()); // the stop finishes the running session
    const QString said = s.server.output();
    const QString full = u"The bill 1 (customer ann, station PC1, %1 minutes, amount %2, closed and charged to the "
                         u"account) was not written"_s
                             .arg(shownMinutes, Currency::fromText(shownAmount).value_or(Currency()).toString());
    EXPECT_TRUE(said.contains(full)) << said.toStdString();
    EXPECT_TRUE(said.contains(u"Enter it at the desk."_s)) << said.toStdString();
    ASSERT_TRUE(editor->executeScript(u"ROLLBACK"_s));
}

} // namespace
} // namespace ov
