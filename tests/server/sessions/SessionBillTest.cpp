/*
 * Drives customer sessions from logon to finish and compares what the workstation and the client
 * are told with the rows left in the database. A typical test opens a shift, adds customers,
 * connects a station, logs on, lets minutes pass and logs off; the shift comes first, as a logon
 * without one is refused. Some tests block the store with a trigger or a second connection, then
 * check that the unwritten work waits in the kept writes and that a later retry writes it once.
 * Each fixture is built anew, so no rows or counters pass from one case to the next.
 */
#include "server/services/KeptJournal.h"
#include "tests/support/BillingFixture.h"
#include "tests/support/RefuseWrites.h"

#include "server/hub/AccountTotals.h"
#include "server/hub/BillSettlement.h"
#include "server/hub/OVWorkstations.h"

#include <gtest/gtest.h>

#include <QFile>

#include <array>
#include <functional>

namespace ov {
namespace {

using test::BillingFixture;

// Counts the code 15 messages that carry the given refusal code. The bar after the number belongs
// to the prefix, so a search for 101 would not count a message with 1011.
int refusalsWith(const QStringList& sent, int code)
{
    int n = 0;
    for (const QString& message : sent)
        if (message.startsWith(QStringLiteral("15|%1|").arg(code)))
            ++n;
    return n;
}

// Counts code 15 messages whatever refusal code follows. Used beside refusalsWith, it shows that
// the expected refusal was not joined by a second one with another code.
int refusals(const QStringList& sent)
{
    int n = 0;
    for (const QString& message : sent)
        n += message.startsWith(QStringLiteral("15|")) ? 1 : 0;
    return n;
}

// The logon's list holds each logged-on customer; the customer's look back at
// the logon must not own it, or neither is ever freed.
TEST(CustomerLogon, ALoggedOnCustomerDoesNotKeepTheLogonAlive)
{
    BillingFixture f;
    f.openShift();
    f.addCustomer("ann", 10);
    auto client = f.station("pc1");
    ASSERT_TRUE(f.logOn("pc1", "ann", 5.0));
    // Without a customer in the list the owner count below would prove nothing, so the test stops
    // here if the logon added none.
    ASSERT_EQ(f.logon->loggedCustomers()->Count(), 1);
    EXPECT_EQ(f.logon.use_count(), 1) << "something besides its keeper owns the logon";
}

struct RefusalCase {
    const char* what;
    int code;
    // Runs after both customers are stored and before pc1 connects. It may open a shift, edit rows
    // or log someone on, so the bill count is taken only after it.
    std::function<void(BillingFixture&)> arrange;
    QString user;
    // The group pc1 connects with. Only the 1012 case uses Office; the others use Games, so that
    // the group is not what refuses them.
    QString group;
};

// Each refusal reaches the client once, as code 15 with its code, and stores no bill.
TEST(CustomerLogon, EachRefusalIsOneCode15AndStoresNothing)
{
    const RefusalCase cases[] = {
        {"no shift", 1010, [](BillingFixture&) {}, "ann", "Games"},
        {"wrong password", 1011, [](BillingFixture& f) { f.openShift(); }, "nobody", "Games"},
        {"group not allowed here", 1012, [](BillingFixture& f) { f.openShift(); }, "ann", "Office"},
        {"expired", 1013,
         [](BillingFixture& f) {
             f.openShift();
             // One day of validity counted from 1 January 2020 has long run out, so the logon
             // meets an expired account although the shift is open and the password is right.
             f.db->cnn->executeScript("UPDATE Customers SET cActivated = -1, cExpirationDays = 1,"
                                      " cActivationDate = '2020-01-01 00:00:00' WHERE cID = 'ann'");
         },
         "ann", "Games"},
        {"logged on elsewhere", 1015,
         [](BillingFixture& f) {
             f.openShift();
             f.station("other");
             // A failed ASSERT in a lambda leaves only the lambda, not the test; the checks on pc1
             // would still run and fail after it.
             ASSERT_TRUE(f.logOn("other", "ann", 5.0));
         },
         "ann", "Games"},
        {"no money", 1016, [](BillingFixture& f) { f.openShift(); }, "broke", "Games"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        BillingFixture f;
        f.addCustomer("ann", 10);
        f.addCustomer("broke", 0);
        c.arrange(f);
        // The count is compared rather than expected to be zero, because the case with ann on
        // another station already has her running bill there.
        const long long billsBefore = f.count("SELECT COUNT(*) FROM Billing");
        auto client = f.station("pc1", c.group);
        f.say(client, QStringLiteral("1|%1|pw|0|0|0|").arg(c.user));
        EXPECT_EQ(refusalsWith(client.sent(), c.code), 1) << client.sent().join(" / ").toStdString();
        EXPECT_EQ(refusals(client.sent()), 1);
        EXPECT_NE(f.hub->Item("pc1")->wsState(), ovBilling);
        EXPECT_EQ(f.count("SELECT COUNT(*) FROM Billing"), billsBefore);
    }
}

TEST(CustomerLogon, LogonOnABillingWorkstationIsRefusedAndTheRunningBillStays)
{
    BillingFixture f;
    f.openShift();
    f.addCustomer("ann", 10);
    f.addCustomer("bob", 10);
    f.station("pc1");
    ASSERT_TRUE(f.logOn("pc1", "ann", 0));
    // Kept to compare the bill object itself after the refusal: the same pointer shows that the
    // bill was neither replaced nor reopened.
    const auto running = f.billOf("pc1");
    Variant code;
    EXPECT_FALSE(f.logOn("pc1", "bob", 0, &code));
    // An occupied workstation answers with 1015, the same code as a customer who is logged on
    // elsewhere. The fallback 0 makes a code that is not a number fail the check.
    EXPECT_EQ(toLong(code).value_or(0), 1015);
    EXPECT_EQ(f.billOf("pc1"), running);
    EXPECT_EQ(f.hub->Item("pc1")->CurrentUser(), "ann");
}

TEST(CustomerLogon, AFailedWriteOfTheNewBillRefusesWith1009)
{
    BillingFixture f;
    f.openShift();
    f.addCustomer("ann", 10);
    auto client = f.station("pc1");
    // Refuses the detail line only, so the bill row itself would be accepted. The count of zero
    // below therefore shows that both belong to one unit that is undone as a whole.
    ASSERT_TRUE(test::refuseWrites(*f.db, "BillingDetails", "INSERT"));
    f.say(client, "1|ann|pw|0|0|0|");
    EXPECT_EQ(refusalsWith(client.sent(), 1009), 1);
    EXPECT_NE(f.hub->Item("pc1")->wsState(), ovBilling);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM Billing"), 0) << "the bill row went with its line";
    EXPECT_EQ(f.logon->loggedCustomers()->Count(), 0);
}

// 1.20 an hour, step 0.50, fee 1.00, 2.00 paid: the client sees 1.00 at once,
// and the session ends in the minute that would make the bill 2.50.
TEST(SessionBill, MeteringUntilTheMoneyRunsOutAndTheProfilesRule)
{
    struct Case {
        std::int16_t placeOpenBill;
        bool closed;
    };
    // The two rules meter alike and differ only at the end: 0 leaves the finished bill open and
    // the account untouched, 3 closes the bill and charges the account.
    for (const Case c : {Case{0, false}, Case{3, true}}) {
        SCOPED_TRACE(c.placeOpenBill);
        BillingFixture f(c.placeOpenBill);
        f.openShift();
        // With 0 here, the 2.00 paid at logon is all the session can spend.
        f.addCustomer("ann", 0);
        auto console = f.console();
        auto client = f.station("pc1");
        ASSERT_TRUE(f.logOn("pc1", "ann", 2.0));
        const auto bill = f.billOf("pc1");
        EXPECT_EQ(f.hub->Item("pc1")->wsState(), ovBilling);
        EXPECT_TRUE(client.sent().last().startsWith("0|ann|")) << client.sent().last().toStdString();
        EXPECT_TRUE(client.sent().last().contains("|1.00|1|")) << "the total and state 1";
        // The logon itself charges the first minute: 1.20 / 60 = 0.02, which is raw 200, as raw
        // amounts count ten-thousandths. The total already stands at 1.00 because the fee is its
        // lower limit.
        EXPECT_EQ(bill->ElapsedTime(), 1);
        EXPECT_EQ(bill->Amount(), Currency::fromRaw(200));
        EXPECT_EQ(bill->rTotalAmount(), Currency::fromWhole(1));

        // With the logon's minute this makes 63 minutes: 63 * 0.02 = 1.26, which rounds to the
        // nearest 0.50 as 1.50.
        f.minutes(62);
        EXPECT_EQ(bill->ElapsedTime(), 63);
        EXPECT_EQ(bill->Amount(), Currency::fromRaw(12600));
        EXPECT_EQ(bill->rTotalAmount(), Currency::fromRaw(15000));
        EXPECT_EQ(f.count(QStringLiteral("SELECT bdServiceQuantity FROM BillingDetails WHERE bdBill = %1").arg(bill->BillId())), 63);

        // More minutes than the money covers. Minute 112 gives 2.24, rounded to 2.00; minute 113
        // gives 2.26, rounded to 2.50, which exceeds the 2.00 paid. The session ends there and the
        // 113th minute is not counted.
        f.minutes(60);
        EXPECT_NE(f.hub->Item("pc1")->wsState(), ovBilling);
        EXPECT_EQ(bill->ElapsedTime(), 112) << "the unpaid minute was taken back";
        EXPECT_EQ(bill->rTotalAmount(), Currency::fromWhole(2));
        const QString row = QStringLiteral(" FROM Billing WHERE bID = %1").arg(bill->BillId());
        // Flags are stored as -1 for true and 0 for false. While a session is merely running
        // bIsBill is 0; the finish turns it to -1 under either rule, and bOpen alone tells whether
        // the bill is still to be settled.
        EXPECT_EQ(f.count("SELECT bIsBill" + row), -1);
        EXPECT_EQ(f.count("SELECT bOpen" + row), c.closed ? 0 : -1);
        // The finish takes a new synchronization id and stamps it on the bill and on its detail
        // lines. MIN over the lines would reveal one left with an older, lower id.
        EXPECT_EQ(f.count("SELECT bSynchID" + row), f.counters->gBSID());
        EXPECT_EQ(f.count(QStringLiteral("SELECT MIN(bdSynchID) FROM BillingDetails WHERE bdBill = %1").arg(bill->BillId())),
                  f.counters->gBSID());
        EXPECT_EQ(f.count("SELECT COUNT(*) FROM CustomerAccountUpdates"), c.closed ? 1 : 0);
        EXPECT_EQ(f.money("SELECT cTotalAmount FROM Customers WHERE cID = 'ann'"),
                  c.closed ? Currency::fromWhole(2) : Currency());
        EXPECT_EQ(f.logon->loggedCustomers()->Count(), 0);
    }
}

TEST(SessionBill, ResumesOnlyAnOpenBillOfTheSameCustomer)
{
    BillingFixture f;
    f.openShift();
    f.addCustomer("ann", 100);
    f.addCustomer("bob", 100);
    f.station("pc1");
    ASSERT_TRUE(f.logOn("pc1", "ann", 0));
    f.minutes(29);
    // The id outlives the session, and later logons pass it as the bill they ask to resume.
    const std::int32_t annsBill = f.billOf("pc1")->BillId();
    f.hub->Item("pc1")->logoffUser(); // rule 0: left open
    ASSERT_EQ(f.count(QStringLiteral("SELECT bOpen FROM Billing WHERE bID = %1").arg(annsBill)), -1);

    // A request for a bill that cannot be resumed does not refuse the logon: bob gets a new bill
    // of his own.
    ASSERT_TRUE(f.logOn("pc1", "bob", 0, nullptr, annsBill));
    EXPECT_NE(f.billOf("pc1")->BillId(), annsBill) << "another customer's bill is not resumed";
    f.hub->Item("pc1")->logoffUser();

    ASSERT_TRUE(f.logOn("pc1", "ann", 0, nullptr, annsBill));
    EXPECT_EQ(f.billOf("pc1")->BillId(), annsBill);
    // The first session stored 30 minutes, the logon's and 29 more. Resuming charges the first
    // minute of the new session on top, which gives 31.
    EXPECT_EQ(f.billOf("pc1")->ElapsedTime(), 31);
    f.hub->Item("pc1")->logoffUser();

    // Settling closes the bill. The customer now matches, so the closed state is the only thing
    // left that can prevent resuming.
    EXPECT_TRUE(f.hub->settlement()->makePaid(annsBill));
    ASSERT_EQ(f.count(QStringLiteral("SELECT bOpen FROM Billing WHERE bID = %1").arg(annsBill)), 0);
    ASSERT_TRUE(f.logOn("pc1", "ann", 0, nullptr, annsBill));
    EXPECT_NE(f.billOf("pc1")->BillId(), annsBill) << "a closed bill is never resumed";
    EXPECT_EQ(f.count(QStringLiteral("SELECT bOpen FROM Billing WHERE bID = %1").arg(annsBill)), 0);
}

// A finish one of whose statements is refused (a trigger another program
// left) writes nothing of itself, and is kept, never dropped: once the
// trigger is gone it is written whole, charged once.
TEST(SessionBill, AFinishThatCannotBeWrittenWhollyWritesNothingAndIsKeptUntilItCanBe)
{
    // Rule 3 is needed here: closing the bill is what inserts into CustomerAccountUpdates. Under
    // rule 0 that table is not written and the trigger would not fire.
    BillingFixture f(3);
    f.openShift();
    f.addCustomer("ann", 100);
    f.station("pc1");
    ASSERT_TRUE(f.logOn("pc1", "ann", 5.0));
    f.minutes(10);
    const std::int32_t id = f.billOf("pc1")->BillId();
    const Currency shown = f.billOf("pc1")->rTotalAmount();
    // Read from the table, not from the counters in memory, to show that the id taken for the
    // failed finish was undone in the store together with the bill.
    const std::int32_t counterBefore = f.count("SELECT rsValue FROM RecordsSynchronizationID WHERE rsID = 'BSID'");
    ASSERT_TRUE(test::refuseWrites(*f.db, "CustomerAccountUpdates", "INSERT"));
    f.hub->Item("pc1")->logoffUser();
    EXPECT_EQ(f.count(QStringLiteral("SELECT bIsBill FROM Billing WHERE bID = %1").arg(id)), 0);
    EXPECT_EQ(f.count(QStringLiteral("SELECT bSynchID FROM Billing WHERE bID = %1").arg(id)), 0);
    EXPECT_EQ(f.money("SELECT cTotalAmount FROM Customers WHERE cID = 'ann'"), Currency());
    EXPECT_EQ(f.count("SELECT rsValue FROM RecordsSynchronizationID WHERE rsID = 'BSID'"), counterBefore);
    EXPECT_FALSE(f.context.keptWrites.empty()) << "kept, never dropped";
    EXPECT_FALSE(f.context.keptWrites.retry()) << "refused still";

    f.storeHold->release();
    // The trigger's name is built from the table and the statement given to refuseWrites, so this
    // text must change with that call.
    ASSERT_TRUE(f.db->cnn->executeScript(QStringLiteral("DROP TRIGGER refuse_CustomerAccountUpdates_INSERT")));
    EXPECT_TRUE(f.context.keptWrites.retry());
    EXPECT_EQ(f.count(QStringLiteral("SELECT bIsBill FROM Billing WHERE bID = %1").arg(id)), -1);
    EXPECT_EQ(f.count(QStringLiteral("SELECT bOpen FROM Billing WHERE bID = %1").arg(id)), 0);
    // The logon's minute and the 10 that followed.
    EXPECT_EQ(f.count(QStringLiteral("SELECT bdServiceQuantity FROM BillingDetails WHERE bdBill = %1").arg(id)), 11);
    EXPECT_EQ(f.money("SELECT cTotalAmount FROM Customers WHERE cID = 'ann'"), shown);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM CustomerAccountUpdates"), 1);
}

// Another program holds the store's write lock while a customer bills and logs
// off: the minutes and the finish are kept, a logon is refused meanwhile, and
// once the lock goes the bill is written as the station was shown it, closed
// and charged as the rule says.
TEST(SessionBill, ABillFinishedWhileTheStoreIsHeldIsWrittenAsShownOnceItIsFree)
{
    BillingFixture f(3);
    f.openShift();
    f.addCustomer("ann", 100);
    f.addCustomer("bob", 100);
    f.station("pc1");
    auto other = f.station("pc2");
    ASSERT_TRUE(f.logOn("pc1", "ann", 5.0));
    f.minutes(3);
    const auto bill = f.billOf("pc1");
    const std::int32_t id = bill->BillId();
    const QString row = QStringLiteral(" FROM Billing WHERE bID = %1").arg(id);
    const QString minutes = QStringLiteral("SELECT bdServiceQuantity FROM BillingDetails WHERE bdBill = %1").arg(id);
    // The logon's minute and 3 more are stored before the lock. This is the value the row must
    // still show while the store is held.
    ASSERT_EQ(f.count(minutes), 4);

    ConnectionPtr editor = f.holdWriteLock();
    f.minutes(10);
    // Metering goes on in memory while nothing can be written, so the bill reads 4 + 10 = 14
    // minutes and the stored line stays at 4.
    EXPECT_EQ(bill->ElapsedTime(), 14);
    const Currency shown = bill->rTotalAmount();
    f.hub->Item("pc1")->logoffUser();
    EXPECT_EQ(f.count("SELECT bIsBill" + row), 0) << "nothing reached the store";
    EXPECT_EQ(f.count(minutes), 4);
    EXPECT_FALSE(f.context.keptWrites.empty());

    // Unlike a minute or a finish, a new bill is not kept for later, so the logon is refused at
    // once with the code of a failed write.
    f.say(other, "1|bob|pw|0|0|0|");
    EXPECT_EQ(refusalsWith(other.sent(), 1009), 1) << "no bill can be opened";
    EXPECT_NE(f.hub->Item("pc2")->wsState(), ovBilling);

    // Ends the transaction that holds the write lock. It must come before the retry, which would
    // otherwise be refused again.
    ASSERT_TRUE(editor->executeScript(QStringLiteral("COMMIT")));
    EXPECT_TRUE(f.context.keptWrites.retry());
    EXPECT_TRUE(f.context.keptWrites.empty());
    EXPECT_EQ(f.count("SELECT bIsBill" + row), -1);
    EXPECT_EQ(f.count("SELECT bOpen" + row), 0);
    // The stored amount must equal the one read before the logoff, so the delay neither adds
    // minutes nor prices them anew.
    EXPECT_EQ(f.money("SELECT bAmount" + row), shown);
    EXPECT_EQ(f.count(minutes), 14);
    EXPECT_EQ(f.count("SELECT bSynchID" + row), f.counters->gBSID());
    EXPECT_EQ(f.money("SELECT cTotalAmount FROM Customers WHERE cID = 'ann'"), shown);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM CustomerAccountUpdates"), 1);

    ASSERT_TRUE(f.logOn("pc2", "bob", 0));
    EXPECT_EQ(f.hub->Item("pc2")->wsState(), ovBilling);
}

// The journal of a session kept from a held store, written once the store is
// free, then read again by a start as if the run had been killed before the
// file went: nothing is written twice, and no account is charged twice.
TEST(SessionBill, AJournalWrittenAgainChargesNothingTwice)
{
    BillingFixture f(3);
    // Set up before the lock is taken, so that what is kept during the hold also reaches the file
    // that is read back below.
    const QString journal = f.keepWritesInJournal();
    f.openShift();
    f.addCustomer("ann", 100);
    f.station("pc1");
    ASSERT_TRUE(f.logOn("pc1", "ann", 5.0));
    f.minutes(2);
    const std::int32_t id = f.billOf("pc1")->BillId();
    const QString row = QStringLiteral(" FROM Billing WHERE bID = %1").arg(id);
    const QString minutes = QStringLiteral("SELECT bdServiceQuantity FROM BillingDetails WHERE bdBill = %1").arg(id);
    ConnectionPtr editor = f.holdWriteLock();
    f.minutes(4);
    const Currency shown = f.billOf("pc1")->rTotalAmount();
    f.hub->Item("pc1")->logoffUser();
    // Read while the store is still held. The loop hands over these same contents twice, and by
    // the second pass the file has been emptied.
    const Expected<KeptJournal::Contents> kept = KeptJournal::read(journal);
    ASSERT_TRUE(kept);
    ASSERT_GE(kept->writes.size(), 2u) << "the minutes and the finish";
    ASSERT_TRUE(editor->executeScript(QStringLiteral("COMMIT")));

    // The first pass writes the session for the first time. The second repeats it against a store
    // that already holds the result, and the same expectations must hold.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        EXPECT_TRUE(f.context.keptWrites.resume(kept->writes, f.billing->keptBills));
        EXPECT_TRUE(f.context.keptWrites.empty());
        EXPECT_EQ(f.count("SELECT bIsBill" + row), -1);
        EXPECT_EQ(f.count("SELECT bOpen" + row), 0);
        EXPECT_EQ(f.money("SELECT bAmount" + row), shown);
        // The logon's minute, 2 before the lock and 4 during it. A quantity added again instead of
        // set would exceed 7 on the second pass.
        EXPECT_EQ(f.count(minutes), 7);
        EXPECT_EQ(f.money("SELECT cTotalAmount FROM Customers WHERE cID = 'ann'"), shown);
        EXPECT_EQ(f.count("SELECT COUNT(*) FROM CustomerAccountUpdates"), 1);
        // The row must carry the latest id on both passes, so a repeat cannot move the counter on
        // and leave the bill behind it.
        EXPECT_EQ(f.count("SELECT bSynchID" + row), f.counters->gBSID());
    }
    EXPECT_FALSE(KeptJournal(journal).holdsWrites()) << "emptied once all is written";
}

// The file's bills and its sequence taken back from outside (a backup copied
// over it, an older file restored), after bills handed out this run or before
// the start: the next bill and the next payment row take ids no bill had.
TEST(SessionBill, ABillIdHandedOutIsNeverHandedOutAgain)
{
    // SQLite keeps the last id of an AUTOINCREMENT table in sqlite_sequence. With that table and
    // the bills emptied, the database alone would start numbering from 1 again.
    const QString restore = QStringLiteral("DELETE FROM BillingDetails; DELETE FROM Billing; DELETE FROM sqlite_sequence");
    for (const bool beforeTheStart : {false, true}) {
        SCOPED_TRACE(beforeTheStart ? "handed out before the start" : "handed out by this run");
        BillingFixture f(3);
        f.openShift();
        f.addCustomer("ann", 100);
        f.addCustomer("bob", 100);
        f.station("pc1");
        f.station("pc2");
        ASSERT_TRUE(f.logOn("pc1", "ann", 5.0));
        const std::int32_t first = f.billOf("pc1")->BillId();
        f.hub->Item("pc1")->logoffUser();
        // A second store object that has handed out no bill itself, standing for a program that
        // has just started.
        BillStore store(f.db);
        if (beforeTheStart)
            ASSERT_TRUE(store.rememberHandedOutBills());
        // The fixture's store knows the first bill because it issued it. The new one can know it
        // only from rememberHandedOutBills, which must therefore run before the rows are deleted.
        BillStore& adding = beforeTheStart ? store : *f.bills;
        ASSERT_TRUE(f.db->cnn->executeScript(restore));

        RunningBillRow row;
        row.customer = QStringLiteral("bob");
        const Expected<std::int32_t> bill = adding.addRunningBill(row);
        ASSERT_TRUE(bill);
        EXPECT_GT(*bill, first);
        PaymentRow payment;
        payment.customer = QStringLiteral("bob");
        const Expected<std::int32_t> paid = adding.addPaymentRow(payment);
        ASSERT_TRUE(paid);
        // Payment rows and bills draw on one series of ids, so the payment's id must lie above the
        // bill's.
        EXPECT_GT(*paid, *bill);
    }
}

// A journal goes only to the database whose bills it holds: a bill that is not
// in it, or is another customer's, is told before anything is written.
TEST(SessionBill, AJournalOfAnotherDatabaseIsToldApart)
{
    BillingFixture f(3);
    f.openShift();
    f.addCustomer("ann", 100);
    f.addCustomer("bob", 100);
    f.station("pc1");
    ASSERT_TRUE(f.logOn("pc1", "ann", 5.0));
    const std::int32_t id = f.billOf("pc1")->BillId();
    FinishedBill finish;
    finish.billId = id;
    KeptBillWrites& bills = f.billing->keptBills;
    // The stored customer is ann: ids are compared without regard to case, and a state without a
    // start is judged by bill and customer alone.
    EXPECT_TRUE(bills.belongs(bills.kept(FinishedBillState{"ANN", finish, std::nullopt, {}})));
    EXPECT_FALSE(bills.belongs(bills.kept(FinishedBillState{"bob", finish, std::nullopt, {}})));
    // Its start tells it from another session of the same customer under the id.
    const AutomationDate start = f.bills->storedBill(id).value_or(std::nullopt).value_or(StoredBill{}).bTime;
    EXPECT_TRUE(bills.belongs(bills.kept(FinishedBillState{"ann", finish, std::nullopt, start})));
    EXPECT_FALSE(bills.belongs(bills.kept(FinishedBillState{"ann", finish, std::nullopt, start.addSeconds(-60)})));
    // Moves the id past the bills of this database. The error text is checked too, so that a
    // missing bill is told from one of another customer.
    finish.billId = id + 100;
    const Expected<void> missing = bills.belongs(bills.kept(FinishedBillState{"ann", finish, std::nullopt, {}}));
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().description.contains(QStringLiteral("is not in the database")));
}

// Every rule of the logon profile against an amount due below, at and above
// zero: a bill of 1.00 (the start-up fee) with 2.00, 1.00 and nothing paid.
TEST(SessionBill, TheProfilesRuleLeavesTheBillOpenOrClosesItByTheAmountDue)
{
    struct Case {
        std::int16_t placeOpenBill;
        // Whether the bill stays open when more than the total was paid, exactly the total, or
        // less.
        bool openBelow, openAt, openAbove;
    };
    // Rule 0 leaves the bill open, 1 only while money is due, 2 unless it is exactly settled, and
    // 3 closes it in each case. The 7 shows that a value outside this range acts like 0.
    const Case cases[] = {
        {0, true, true, true}, {1, false, false, true}, {2, true, false, true}, {3, false, false, false},
        {7, true, true, true},
    };
    // In the order of the three flags: against the total of 1.00 these leave -1.00, 0.00 and 1.00
    // due.
    const double paid[] = {2.0, 1.0, 0.0};
    for (const Case& c : cases) {
        const bool open[] = {c.openBelow, c.openAt, c.openAbove};
        for (int due = 0; due < 3; ++due) {
            SCOPED_TRACE(testing::Message() << "rule " << c.placeOpenBill << ", paid " << paid[due]);
            BillingFixture f(c.placeOpenBill);
            f.openShift();
            f.addCustomer("ann", 100);
            f.station("pc1");
            ASSERT_TRUE(f.logOn("pc1", "ann", paid[due]));
            const std::int32_t id = f.billOf("pc1")->BillId();
            ASSERT_EQ(f.billOf("pc1")->rTotalAmount(), Currency::fromWhole(1));
            f.hub->Item("pc1")->logoffUser();
            EXPECT_EQ(f.count(QStringLiteral("SELECT bOpen FROM Billing WHERE bID = %1").arg(id)), open[due] ? -1 : 0);
            // The account is charged exactly when the bill closes; an open bill leaves no row
            // here.
            EXPECT_EQ(f.count("SELECT COUNT(*) FROM CustomerAccountUpdates"), open[due] ? 0 : 1);
        }
    }
}

// A minute whose bill row has gone writes nothing, its computer-use line
// included: it is kept for a store that holds the bill, never written beside
// a missing row.
TEST(SessionBill, AMinuteWhoseBillRowIsGoneWritesNothingAndIsKept)
{
    BillingFixture f;
    f.openShift();
    f.addCustomer("ann", 100);
    f.station("pc1");
    ASSERT_TRUE(f.logOn("pc1", "ann", 0));
    f.minutes(2);
    const std::int32_t id = f.billOf("pc1")->BillId();
    const QString minutes = QStringLiteral("SELECT bdServiceQuantity FROM BillingDetails WHERE bdBill = %1").arg(id);
    // The deletion takes only the bill row, and the detail line remains with its 3 minutes. An
    // update made without checking for the bill would raise this number.
    const long long before = f.count(minutes);
    ASSERT_TRUE(f.db->cnn->executeScript(QStringLiteral("DELETE FROM Billing WHERE bID = %1").arg(id)));
    f.minutes(2);
    EXPECT_EQ(f.count(minutes), before);
    EXPECT_FALSE(f.context.keptWrites.empty());
}

TEST(AccountTotals, StartUpStoresEveryRunningSessionWithConsecutiveIds)
{
    BillingFixture f;
    f.openShift();
    f.addCustomer("ann", 100);
    f.addCustomer("bob", 100);
    f.station("pc1");
    f.station("pc2");
    ASSERT_TRUE(f.logOn("pc1", "ann", 0));
    ASSERT_TRUE(f.logOn("pc2", "bob", 0));
    f.minutes(3);
    const std::int32_t first = f.billOf("pc1")->BillId();
    const std::int32_t second = f.billOf("pc2")->BillId();
    // Taken before the call, because the ids expected below are counted from it.
    const std::int32_t before = f.counters->gBSID();
    f.hub->accounts()->MakeBillsAndAccountsTotals();
    EXPECT_EQ(f.count(QStringLiteral("SELECT bSynchID FROM Billing WHERE bID = %1").arg(first)), before + 1);
    EXPECT_EQ(f.count(QStringLiteral("SELECT bSynchID FROM Billing WHERE bID = %1").arg(second)), before + 2);
    // A detail line gets the id of its own bill, not a number of its own; otherwise two sessions
    // would use up four ids.
    EXPECT_EQ(f.count(QStringLiteral("SELECT bdSynchID FROM BillingDetails WHERE bdBill = %1").arg(second)), before + 2);
    EXPECT_EQ(f.count("SELECT rsValue FROM RecordsSynchronizationID WHERE rsID = 'BSID'"), before + 2);
    // Both sessions are stored as bills but stay open, as they are still running, so no account is
    // charged for them.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM Billing WHERE bIsBill = -1 AND bOpen = -1"), 2);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM CustomerAccountUpdates"), 0);
}

// A session is charged each minute once, at the price list of the weekday and
// hour in which the minute starts: across midnight, where the price list
// changes at midnight or an hour later, and at the end of a month and a year.
TEST(SessionBill, EachMinuteIsChargedOnceAtThePriceOfTheHourItStartsIn)
{
    constexpr int Minutes = 6;
    struct Case {
        const char* name;
        // The moment of logon. At 23:58:30 the minutes start at 23:58:30, 23:59:29 and 00:00:29,
        // so the third is the first one of the new day.
        QDateTime logon;
        // Each minute's price in ten-thousandths, the logon's minute first.
        std::array<std::int64_t, Minutes> prices;
        // The detail line holds one price list name although a session can span two; it is the one
        // that priced the last minute.
        const char* lastPriceList;
    };
    // The logon charges its minute; the next starts 59 s later, each after it 60 s later.
    const Case cases[] = {
        {"Sunday into Monday's happy hour, into a new year", QDateTime(QDate(2023, 12, 31), QTime(23, 58, 30)),
         {1000, 1000, 500, 500, 500, 500}, "Happy"},
        {"out of Monday's happy hour", QDateTime(QDate(2024, 1, 1), QTime(0, 58, 30)),
         {500, 500, 1000, 1000, 1000, 1000}, "Regular"},
        {"Wednesday into Thursday, into a new month", QDateTime(QDate(2024, 1, 31), QTime(23, 58, 30)),
         {1000, 1000, 1000, 1000, 1000, 1000}, "Regular"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BillingFixture f;
        // Per minute this is 3.00 / 60 = 0.05, raw 500, and otherwise 6.00 / 60 = 0.10, raw 1000,
        // the numbers used in the table above.
        f.happyHour(2, 0, 6.0, 3.0); // 3.00 an hour in the first hour of Mondays, else 6.00
        f.clock.setWallClock(c.logon);
        f.openShift();
        // The last two arguments are pieces of SQL, a further column and its value, so each begins
        // with its own comma.
        f.addCustomer("ann", 0, ", cExpirationDays", ", -1");
        f.station("pc1");
        ASSERT_TRUE(f.logOn("pc1", "ann", 10));
        const auto bill = f.billOf("pc1");
        Currency due = Currency::fromRaw(c.prices[0]);
        EXPECT_EQ(bill->Amount(), due);
        for (int minute = 1; minute < Minutes; ++minute) {
            f.passMinutes(1);
            due = due + Currency::fromRaw(c.prices[minute]);
            EXPECT_EQ(bill->ElapsedTime(), minute + 1);
            EXPECT_EQ(bill->Amount(), due) << "minute " << minute + 1 << " at " << f.clock.now().toString().toStdString();
        }
        EXPECT_EQ(f.hub->Item("pc1")->wsState(), ovBilling);
        const QString line = QStringLiteral(" FROM BillingDetails WHERE bdBill = %1").arg(bill->BillId());
        // The unrounded amount is compared, as rounding to the step would hide a single minute at
        // the wrong price. The first case adds up to 2 * 0.10 + 4 * 0.05 = 0.40.
        EXPECT_EQ(f.money("SELECT bdUnroundedAmount" + line), due);
        EXPECT_EQ(f.scalar("SELECT bdServiceRate" + line), Variant(QString::fromLatin1(c.lastPriceList)));
    }
}

TEST(SessionBill, RoundingToTheStepNeverBelowTheFee)
{
    BillingFixture f;
    f.openShift();
    f.addCustomer("ann", 100);
    f.station("pc1");
    ASSERT_TRUE(f.logOn("pc1", "ann", 0));
    const auto bill = f.billOf("pc1");
    // The step is 0.50 and the fee 1.00. An exact half goes up: 1.25 becomes 1.50 and 2.25 becomes
    // 2.50, where rounding halves to even would give 1.00 and 2.00. 1.74 lies just under the half
    // and becomes 1.50; 0.02 and the negative amount are raised to the fee.
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {12500, 15000}, {12400, 10000}, {17400, 15000}, {200, 10000}, {22500, 25000}, {-5000, 10000}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(bill->rRound(Currency::fromRaw(in)), Currency::fromRaw(out)) << in;
}

// The texts of the line pass the server's text lookup: the consoles and the
// bills show them exactly so.
TEST(SessionBill, TheComputerUseLineCarriesTheServersTextsAndThePriceList)
{
    BillingFixture f;
    f.openShift();
    f.addCustomer("ann", 100);
    f.station("pc1");
    ASSERT_TRUE(f.logOn("pc1", "ann", 0));
    f.minutes(2);
    const QString line =
        QStringLiteral(" FROM BillingDetails WHERE bdServiceType = 1 AND bdBill = %1").arg(f.billOf("pc1")->BillId());
    // The minutes add to one line of service type 1 instead of adding lines, so the quantity below
    // is 3: the logon's minute and 2 more.
    EXPECT_EQ(f.count("SELECT COUNT(*)" + line), 1);
    EXPECT_EQ(textOf(f.scalar("SELECT bdServiceDescription" + line)), QStringLiteral("Computer Use"));
    EXPECT_EQ(textOf(f.scalar("SELECT bdServiceUnit" + line)), QStringLiteral("Minutes"));
    EXPECT_EQ(textOf(f.scalar("SELECT bdServiceRate" + line)), QStringLiteral("Hourly"));
    EXPECT_EQ(f.count("SELECT bdServiceQuantity" + line), 3);
}

TEST(SessionBill, UrlsSplitIntoDomainAndTwoLevels)
{
    struct Case {
        QString url, domain, level1, level2;
    };
    // Levels are the first two parts of the path, with the query cut off; a file name counts as a
    // level if it comes that early. Without a scheme, or without a slash after the host, the whole
    // text is taken as the domain, query included.
    const Case cases[] = {
        {"http://h.example/news/today/index.html?x=1", "http://h.example", "news", "today"},
        {"http://h.example/index.html", "http://h.example", "index.html", ""},
        {"http://h.example/?q=1", "http://h.example", "", ""},
        {"http://h.example?q=1", "http://h.example?q=1", "", ""},
        {"h.example/a/b", "h.example/a/b", "", ""},
    };
    for (const Case& c : cases) {
        QString domain, level1, level2;
        OVBill::ParseUrl(c.url, domain, level1, level2);
        EXPECT_EQ(domain, c.domain) << c.url.toStdString();
        EXPECT_EQ(level1, c.level1) << c.url.toStdString();
        EXPECT_EQ(level2, c.level2) << c.url.toStdString();
    }
}

} // namespace
} // namespace ov
