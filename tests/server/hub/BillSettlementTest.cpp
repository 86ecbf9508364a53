/*
 * Checks how money, points and movements change when bills are paid, credited, closed and
 * reopened, by comparing database rows before and after each action. The tests mostly call the
 * settlement object directly; the refusal test goes through the hub's named members to see the
 * errors a caller gets. Each test builds its own fixture with an open shift, and most then make a
 * stored bill by a logon, some minutes and a logoff. Table-driven cases cover single rules, and a
 * seeded random run at the end checks that bills, lines, movements and account totals still agree
 * after mixed actions.
 */
#include "tests/support/BillingFixture.h"
#include "tests/support/RefuseWrites.h"

#include "server/hub/BillLines.h"
#include "server/hub/BillSettlement.h"
#include "server/hub/LoyaltyPoints.h"
#include "server/hub/PrintJobBilling.h"
#include "server/hub/OVWorkstations.h"
#include "server/sessions/CurrencyArithmetic.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace ov {
namespace {

using namespace Qt::StringLiterals;
using test::BillingFixture;

// Pairs both account totals so that one comparison covers them. Tests rely on this to notice a
// change that reaches just one of the two columns.
struct Totals {
    Currency billed, paid;
    bool operator==(const Totals&) const = default;
};

Totals totalsOf(BillingFixture& f, const QString& id)
{
    // A deleted customer gives zeros for both, which the orphan cases below use as their expected
    // totals.
    return {f.money("SELECT cTotalAmount FROM Customers WHERE cID = '" + id + "'"),
            f.money("SELECT cTotalPayment FROM Customers WHERE cID = '" + id + "'")};
}

// An open stored bill of 4.00 for ann.
std::int32_t openBill(BillingFixture& f)
{
    // Can be called repeatedly on one fixture: each call logs the session off, so pc1 is free for
    // the next, and the id returned belongs to the newest session. The logon uses EXPECT because a
    // fatal assertion cannot be used in a function that returns a value.
    f.station("pc1");
    EXPECT_TRUE(f.logOn("pc1", "ann", 0));
    f.minutes(200);
    f.hub->Item("pc1")->logoffUser();
    return f.billOf("pc1")->BillId();
}

// A desk call that changes nothing tells its caller why (a page's exception,
// the console's message), besides the event log; one that is done gives nothing.
TEST(BillSettlement, ARefusedDeskCallFailsWithTheNumberAndTextOfItsRefusal)
{
    BillingFixture f;
    f.openShift();
    f.addCustomer("ann", 100);
    // Two bills are needed, since some refusals depend on a bill being closed and others on it
    // being open.
    const std::int32_t open = openBill(f);
    const std::int32_t closed = openBill(f);
    ASSERT_TRUE(f.hub->settlement()->CloseBill(closed, "ann", 4, 4));
    const auto id = [](std::int32_t bill) { return Variant(bill); };
    // The successful payment stands last, so all the refusals before it meet an open bill that has
    // no payment yet.
    const struct {
        const char* member;
        Arguments args;
        QString text; // empty: done
    } cases[] = {
        {"BillPayment", {id(9999), Variant(5.0), Variant(std::int16_t{0})},
         u"No payment was taken for bill 9999: it is closed or missing."_s},
        {"BillPayment", {id(closed), Variant(5.0), Variant(std::int16_t{-1})},
         u"No payment was taken for bill %1: it is closed or missing."_s.arg(closed)},
        {"CloseBill", {id(closed), Variant(u"ann"_s), Variant(4.0), Variant(4.0)}, u"Bill %1 is already closed."_s.arg(closed)},
        {"makePaid", {id(9999)}, u"Bill 9999 was not closed: it is missing."_s},
        {"ReOPenBill", {id(open), Variant(u"ann"_s), Variant(0.0), Variant(0.0), Variant(0.0), Variant(0.0)},
         u"Bill %1 is not a closed bill and was not reopened."_s.arg(open)},
        {"DeleteService", {id(9999), Variant(1), Variant(u"pc1"_s)}, u"Bill 9999 does not exist."_s},
        {"UpdateBillTotals", {id(9999), Variant(u"pc1"_s)}, u"Bill 9999 does not exist."_s},
        {"BillPayment", {id(open), Variant(2.5), Variant(std::int16_t{0})}, QString()},
    };
    // Works on a copy because the table is const and the call needs arguments it may change.
    for (auto c : cases) {
        const DispatchResult result = f.hub->invoke(QString::fromLatin1(c.member), CallKind::Method, c.args);
        if (c.text.isEmpty()) {
            EXPECT_TRUE(result.ok()) << c.member << ": " << result.error().description.toStdString();
            EXPECT_TRUE(result.value().isEmpty()) << c.member;
            continue;
        }
        ASSERT_FALSE(result.ok()) << c.member;
        // All these refusals share one code, so the text is what tells them apart. The same text
        // must also be in the event log.
        EXPECT_EQ(result.error().code, BillSettlement::NotStored) << c.member;
        EXPECT_EQ(result.error().description, c.text) << c.member;
        EXPECT_TRUE(f.store.logTexts().join(u'\n').contains(c.text)) << c.member;
    }
    // A credit for a bill without a row is refused by the store, and said so.
    Arguments credit{id(9999), Variant(5.0)};
    // This error comes from the store, so the test requires some nonzero code and does not fix
    // which one or what its text says.
    const DispatchResult refusedCredit = f.hub->invoke(u"BillCredit"_s, CallKind::Method, credit);
    ASSERT_FALSE(refusedCredit.ok());
    EXPECT_NE(refusedCredit.error().code, 0);
    // The 2.50 taken in the last case of the table is still the open bill's payment, so the 5.00
    // of the refused credit went nowhere near it.
    EXPECT_EQ(f.money(u"SELECT bPayment FROM Billing WHERE bID = %1"_s.arg(open)), Currency::fromRaw(25000));
}

TEST(BillSettlement, CloseThenReopenReturnsTheTotalsWithTwoOppositeMovements)
{
    BillingFixture f;
    f.openShift();
    f.addCustomer("ann", 100);
    const std::int32_t id = openBill(f);
    const Totals before = totalsOf(f, "ann");

    // The arguments after the customer are the amount billed, the amount paid and the points
    // awarded. The totals start at zero, so they become exactly 4.50, or 45000 raw, and 5.00.
    EXPECT_TRUE(f.hub->settlement()->CloseBill(id, "ann", 4.5, 5.0, 2));
    EXPECT_EQ(totalsOf(f, "ann"), (Totals{Currency::fromRaw(45000), Currency::fromWhole(5)}));
    // A close stamps the bill with the counter's current value. It is kept here to show that the
    // refused second close does not stamp the bill again.
    const long long closedId = f.count(QStringLiteral("SELECT bSynchID FROM Billing WHERE bID = %1").arg(id));
    EXPECT_EQ(closedId, f.counters->gBSID());

    // A second close of the same bill changes nothing.
    EXPECT_FALSE(f.hub->settlement()->CloseBill(id, "ann", 4.5, 5.0, 2));
    EXPECT_EQ(totalsOf(f, "ann"), (Totals{Currency::fromRaw(45000), Currency::fromWhole(5)}));
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM CustomerAccountUpdates"), 1);
    EXPECT_EQ(f.count(QStringLiteral("SELECT bSynchID FROM Billing WHERE bID = %1").arg(id)), closedId);

    // Takes the same positive figures as the close and turns the signs itself. Passing other
    // figures would leave a remainder on the account.
    EXPECT_TRUE(f.hub->settlement()->ReOPenBill(id, "ann", 4.5, 5.0, 2, 0));
    EXPECT_EQ(totalsOf(f, "ann"), before);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM CustomerAccountUpdates"), 2);
    // The close recorded 4.50 and the reopening minus 4.50, so the sum is zero although both rows
    // remain. The lowest paid amount is the reopening's minus 5.00, and the points 2 and minus 2
    // cancel as well.
    EXPECT_EQ(f.summed("SELECT SUM(cauAmountBilled) FROM CustomerAccountUpdates"), Currency());
    EXPECT_EQ(f.summed("SELECT MIN(cauAmountPaid) FROM CustomerAccountUpdates"), Currency::fromWhole(-5));
    EXPECT_EQ(f.scalar("SELECT SUM(cauPointsAwarded) FROM CustomerAccountUpdates").asDouble(), 0.0);
    EXPECT_EQ(f.count(QStringLiteral("SELECT bOpen FROM Billing WHERE bID = %1").arg(id)), -1);
    // Reopening resets the stamp to 0, so the number given at the close does not stay on an open
    // bill.
    EXPECT_EQ(f.count(QStringLiteral("SELECT bSynchID FROM Billing WHERE bID = %1").arg(id)), 0);
}

// -2 puts a running session back on the account's own credit, after an amount
// or unlimited credit: the row keeps the marker, the session spends the
// account's 5.00 again, and the marker is never counted as money.
TEST(BillSettlement, TheOwnCreditMarkerPutsASessionBackOnTheAccountsCredit)
{
    struct Case {
        const char* name;
        double grantedFirst;
        bool loyaltyAccount; // spends its loyalty credit only, not the 3.00 paid in
    };
    const Case cases[] = {{"after an amount", 10, false},
                          {"after unlimited credit", OVBill::UnlimitedCredit, false},
                          {"loyalty account after unlimited credit", OVBill::UnlimitedCredit, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BillingFixture f;
        f.openShift();
        if (c.loyaltyAccount) {
            // The ordinary credit is 0 and the loyalty credit is 50000 raw, which is 5.00. All
            // three cases therefore start with the same spendable 5.00.
            f.addCustomer("ann", 0, QStringLiteral(", cLoyaltyAccount, cLoyaltyCredit"), QStringLiteral(", -1, 50000"));
            // If the 3.00 paid in were counted for this account, the balance would be 8.00 and the
            // assertion on ownBalance would fail.
            ASSERT_TRUE(f.db->cnn->executeScript("UPDATE Customers SET cTotalPayment = 30000"));
        } else {
            f.addCustomer("ann", 5);
        }
        f.station("pc1");
        ASSERT_TRUE(f.logOn("pc1", "ann", 0));
        const auto bill = f.billOf("pc1");
        // Remembers the balance from the logon, before any credit is granted, as the value the
        // session must come back to.
        const Currency ownBalance = bill->StartupCustomerBalance();
        ASSERT_EQ(ownBalance, Currency::fromWhole(5));
        const QString credit = QStringLiteral("SELECT bCredit FROM Billing WHERE bID = %1").arg(bill->BillId());

        EXPECT_TRUE(f.hub->settlement()->BillCredit(bill->BillId(), c.grantedFirst));
        // The unlimited marker goes into the row as it is given, just as an ordinary amount does.
        EXPECT_EQ(f.money(credit), roundedOrZero(c.grantedFirst));

        EXPECT_TRUE(f.hub->settlement()->BillCredit(bill->BillId(), OVBill::OwnCredit));
        EXPECT_EQ(f.money(credit), Currency::fromWhole(-2)) << "the row keeps the marker";
        EXPECT_EQ(bill->credit(), OVBill::OwnCredit);
        // The row and the session differ on purpose: the row and credit() hold minus 2, while the
        // account used for spending holds the real 5.00. Taking the marker as money would show
        // minus 2.00 here.
        EXPECT_EQ(bill->account().credit, Currency::fromWhole(5));
        EXPECT_FALSE(bill->account().UnlimitedCredit());
        EXPECT_EQ(bill->StartupCustomerBalance(), ownBalance);
        EXPECT_EQ(bill->CreditDesc(), QStringLiteral("5.00"));

        // Minutes write to the bill as they pass, so a few are run to see that they neither end
        // the session nor replace the marker in the row.
        f.minutes(3);
        EXPECT_EQ(f.hub->Item("pc1")->wsState(), ovBilling);
        EXPECT_EQ(f.money(credit), Currency::fromWhole(-2)) << "the minutes keep it too";
    }
}

// Each case against a real database file: what the rows, the totals and the
// movements hold afterwards.
TEST(BillSettlement, RefundsCorrectionsAndOrphanBillsMoveTheMoneyOnce)
{
    // The state expected after a case has run. The payment is what the bill row holds, which can
    // differ from what the movement says was paid.
    struct Outcome {
        Currency billedTotal, paidTotal; // ann's totals; a row that is gone reads as zeros
        long long movements;
        Currency lastMovementBilled, lastMovementPaid; // zeros when there is none
        long long open;    // bOpen of the bill (or payment row) the case acted on
        Currency payment;  // its bPayment
        bool logsOrphan;
    };
    struct Case {
        const char* name;
        // Acts on a fresh fixture; returns the bill or payment row acted on.
        std::function<std::int32_t(BillingFixture&)> act;
        Outcome expected;
    };
    // Deletes the customer after the logoff, so the bill stays open with a customer id that no
    // longer has a row.
    const auto orphanOf = [](BillingFixture& f) {
        const std::int32_t id = openBill(f);
        EXPECT_TRUE(f.db->cnn->executeScript("DELETE FROM Customers WHERE cID = 'ann'"));
        return id;
    };
    const Currency none;
    const std::vector<Case> cases = {
        {"refund on an account",
         [](BillingFixture& f) {
             // Pays in 10.00 and takes back 4.00, leaving 6.00 and two movements. The row returned
             // is the refund's own: it is closed from the start and carries the counter's value
             // like a closed bill.
             QString error;
             std::int32_t row = 0;
             EXPECT_EQ(toLong(f.hub->settlement()->CustomerPayment("ann", 10, error)), 0);
             EXPECT_EQ(toLong(f.hub->settlement()->CustomerPayment("ann", -4, error, &row)), 0) << error.toStdString();
             EXPECT_EQ(f.count(QStringLiteral("SELECT bSynchID FROM Billing WHERE bID = %1").arg(row)),
                       f.counters->gBSID());
             return row;
         },
         {Currency(), Currency::fromWhole(6), 2, Currency(), Currency::fromWhole(-4), 0, Currency::fromWhole(-4),
          false}},
        {"negative payment closing a stored bill",
         [](BillingFixture& f) {
             const std::int32_t id = openBill(f);
             // The last argument -1 closes the bill with the payment. The billed 4.00 is taken
             // from the bill itself, and the account's payments end below zero at minus 2.00.
             EXPECT_TRUE(f.hub->settlement()->BillPayment(id, -2, -1));
             return id;
         },
         {Currency::fromWhole(4), Currency::fromWhole(-2), 1, Currency::fromWhole(4), Currency::fromWhole(-2), 0,
          Currency::fromWhole(-2), false}},
        {"negative payment on a stored bill left open",
         [](BillingFixture& f) {
             const std::int32_t id = openBill(f);
             // With 0 the payment stays on the bill alone. Totals and movements are untouched,
             // because money reaches the account at the close.
             EXPECT_TRUE(f.hub->settlement()->BillPayment(id, -2, 0));
             return id;
         },
         {Currency(), Currency(), 0, none, none, -1, Currency::fromWhole(-2), false}},
        {"negative payment on a running session",
         [](BillingFixture& f) {
             f.station("pc1");
             EXPECT_TRUE(f.logOn("pc1", "ann", 5));
             const auto bill = f.billOf("pc1");
             const Currency balance = bill->StartupCustomerBalance();
             // The payment replaces the 5.00 given at logon and is not added to it. The balance
             // therefore falls by 5.00 plus 1.50, which is 6.50 or 65000 raw.
             EXPECT_TRUE(f.hub->settlement()->BillPayment(bill->BillId(), -1.5, 0));
             EXPECT_EQ(bill->StartupCustomerBalance(), balance - Currency::fromRaw(65000));
             EXPECT_EQ(bill->account().SessionPayment, Currency::fromRaw(-15000));
             EXPECT_EQ(f.hub->Item("pc1")->wsState(), ovBilling);
             // A running session has bIsBill 0 and becomes a stored bill at the logoff. Taking a
             // payment must not turn it into one early.
             EXPECT_EQ(f.count(QStringLiteral("SELECT bIsBill FROM Billing WHERE bID = %1").arg(bill->BillId())), 0);
             return bill->BillId();
         },
         {Currency(), Currency(), 0, none, none, -1, Currency::fromRaw(-15000), false}},
        {"correction closed and reopened",
         [](BillingFixture& f) {
             const std::int32_t id = openBill(f);
             // Corrections may be negative. The close moves minus 1.25 and minus 3.00, so the
             // reopening's movement, the last one, is plus 1.25 and plus 3.00. The bill's own
             // payment stays zero, since CloseBill does not write the paid amount there.
             EXPECT_TRUE(f.hub->settlement()->CloseBill(id, "ann", -1.25, -3));
             EXPECT_TRUE(f.hub->settlement()->ReOPenBill(id, "ann", -1.25, -3, 0, 0));
             return id;
         },
         {Currency(), Currency(), 2, Currency::fromRaw(12500), Currency::fromWhole(3), -1, Currency(), false}},
        {"close of an orphan bill",
         [&](BillingFixture& f) {
             const std::int32_t id = orphanOf(f);
             // The close succeeds without a customer row: the movement records 5.00, 6.00 and the
             // point, but there are no totals to change, and one event log entry says so.
             EXPECT_TRUE(f.hub->settlement()->CloseBill(id, "ann", 5, 6, 1));
             EXPECT_EQ(f.count(QStringLiteral("SELECT bSynchID FROM Billing WHERE bID = %1").arg(id)),
                       f.counters->gBSID());
             // The counter in memory and its stored row must agree, so that the number on the bill
             // is one that was saved.
             EXPECT_EQ(f.count("SELECT rsValue FROM RecordsSynchronizationID WHERE rsID = 'BSID'"),
                       f.counters->gBSID());
             EXPECT_EQ(f.count("SELECT cauPointsAwarded FROM CustomerAccountUpdates"), 1);
             return id;
         },
         {none, none, 1, Currency::fromWhole(5), Currency::fromWhole(6), 0, Currency(), true}},
        {"orphan bill paid and closed at the desk",
         [&](BillingFixture& f) {
             const std::int32_t id = orphanOf(f);
             // Gives no billed amount, so the 4.00 in the movement comes from the bill, while the
             // 5.00 goes both to the bill's payment and to the movement.
             EXPECT_TRUE(f.hub->settlement()->BillPayment(id, 5, -1));
             return id;
         },
         {none, none, 1, Currency::fromWhole(4), Currency::fromWhole(5), 0, Currency::fromWhole(5), true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps the counts of movements and log entries to that case
        // alone.
        BillingFixture f;
        f.openShift();
        f.addCustomer("ann", 100);
        const std::int32_t id = c.act(f);
        const QString last = " FROM CustomerAccountUpdates ORDER BY cauID DESC LIMIT 1";
        const QString row = QStringLiteral(" FROM Billing WHERE bID = %1").arg(id);
        EXPECT_EQ(totalsOf(f, "ann"), (Totals{c.expected.billedTotal, c.expected.paidTotal}));
        EXPECT_EQ(f.count("SELECT COUNT(*) FROM CustomerAccountUpdates"), c.expected.movements);
        EXPECT_EQ(f.money("SELECT cauAmountBilled" + last), c.expected.lastMovementBilled);
        EXPECT_EQ(f.money("SELECT cauAmountPaid" + last), c.expected.lastMovementPaid);
        EXPECT_EQ(f.count("SELECT bOpen" + row), c.expected.open);
        EXPECT_EQ(f.money("SELECT bPayment" + row), c.expected.payment);
        // Expects exactly one entry for an orphan and none otherwise, so an entry written twice
        // fails too.
        EXPECT_EQ(f.store.logTexts().filter("could not move").size(), c.expected.logsOrphan ? 1 : 0);
    }
}

// Every other failure of a close still keeps nothing.
TEST(BillSettlement, AnOrphanCloseThatCannotWriteItsMovementKeepsTheBillOpen)
{
    BillingFixture f;
    f.openShift();
    f.addCustomer("ann", 100);
    const std::int32_t id = openBill(f);
    const QString synchId = QStringLiteral("SELECT bSynchID FROM Billing WHERE bID = %1").arg(id);
    // Taken before the failing close, to show afterwards that a stamp written along the way was
    // undone with the rest.
    const long long synchIdBefore = f.count(synchId);
    ASSERT_TRUE(f.db->cnn->executeScript("DELETE FROM Customers WHERE cID = 'ann'"));
    // Lets the movement insert fail while other tables can still be written. A close that did not
    // treat its writes as one unit would leave the bill closed without a movement.
    ASSERT_TRUE(test::refuseWrites(*f.db, "CustomerAccountUpdates", "INSERT"));
    EXPECT_FALSE(f.hub->settlement()->CloseBill(id, "ann", 5, 5));
    EXPECT_EQ(f.count(QStringLiteral("SELECT bOpen FROM Billing WHERE bID = %1").arg(id)), -1);
    EXPECT_EQ(f.count(synchId), synchIdBefore);
    // The orphan entry belongs to a close that went through, so a failed one must not leave it.
    EXPECT_TRUE(f.store.logTexts().filter("could not move").isEmpty());
}

// A customer row that cannot be read is not a customer who is gone: the close
// is refused, bill and totals stay, and the event log has the read's failure.
TEST(BillSettlement, ACloseWhoseCustomerCannotBeReadKeepsTheBillOpen)
{
    BillingFixture f;
    f.openShift();
    f.addCustomer("ann", 100);
    const std::int32_t id = openBill(f);
    const Totals before = totalsOf(f, "ann");
    const QString row = QStringLiteral(" FROM Billing WHERE bID = %1").arg(id);
    const long long synchIdBefore = f.count("SELECT bSynchID" + row);
    // Renaming the table makes the read fail with an error, whereas deleting the row would give an
    // empty result. The close must treat these two differently.
    ASSERT_TRUE(f.db->cnn->executeScript("ALTER TABLE Customers RENAME TO Unreadable"));
    EXPECT_FALSE(f.hub->settlement()->CloseBill(id, "ann", 4, 5));
    EXPECT_FALSE(f.hub->settlement()->BillPayment(id, 5, -1));
    // The name has to be restored before the checks, because the totals are read from this table.
    ASSERT_TRUE(f.db->cnn->executeScript("ALTER TABLE Unreadable RENAME TO Customers"));
    EXPECT_EQ(f.count("SELECT bOpen" + row), -1);
    EXPECT_EQ(f.count("SELECT bSynchID" + row), synchIdBefore);
    // The second call tried to store 5.00 and close in one go. The payment must be undone together
    // with the close.
    EXPECT_EQ(f.money("SELECT bPayment" + row), Currency());
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM CustomerAccountUpdates"), 0);
    EXPECT_EQ(totalsOf(f, "ann"), before);
    const QStringList logged = f.store.logTexts().filter("could not be read");
    // One entry for each of the two refused calls. The first must include the database's own
    // message, so the cause can be found from the log.
    ASSERT_EQ(logged.size(), 2) << f.store.logTexts().join('\n').toStdString();
    EXPECT_TRUE(logged.first().contains("no such table")) << logged.first().toStdString();
    EXPECT_TRUE(f.store.logTexts().filter("could not move").isEmpty());
}

// Random sessions, payments and refunds, credits, closes and reopenings,
// customers who leave with bills still open, which are then closed without
// them, service lines added, changed and deleted on any bill, print jobs
// billed as they end, and services paid with points. After every step the lines of every bill sum to it, and each customer's
// movements are what his closed bills and payment rows say, and so are his
// totals while his row exists.
TEST(BillSettlement, SeededSimulationKeepsBillsLinesAndTotalsInStep)
{
    BillingFixture f(1);
    f.openShift();
    QStringList customers = {"c0", "c1", "c2", "c3"};
    QStringList gone;
    const QStringList stations = {"w0", "w1", "w2"};
    const QString points = QStringLiteral(", cAwardedPoints");
    // Gives the first four customers 1000 points, so that payments with points can succeed later
    // in the run.
    for (const QString& c : customers)
        f.addCustomer(c, 3, points, QStringLiteral(", 1000"));
    for (const QString& s : stations)
        f.station(s);
    ASSERT_TRUE(f.db->cnn->executeScript(
        "INSERT INTO Services (sID, sType, sDescription, sDefaultPrice, sDevice, sPoints) VALUES"
        " ('scan', 3, 'Scanning', 3000, NULL, 1), ('print', 2, 'Printing', 1, 'lp', 0)"));
    f.context.options.gAddPrintingToBill = -1;
    // The seed is fixed and the generator's sequence is laid down by the C++ standard, so a
    // failing step can be run again.
    std::mt19937 random(20240301);
    // Gives 0 to n - 1, and n must be above zero. A plain remainder is used because the library's
    // distributions may give different numbers on different platforms.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    int jobs = 0;
    // A stored bill to change lines on: an open one, or now and then a closed
    // one, which must refuse. (A running session's minute rounds its total with
    // the service lines in it, so its lines need not sum to it.)
    auto lineTarget = [&](QString& customer) -> std::int32_t {
        // One time in four a closed bill is chosen, the other times an open one.
        const QString state = pick(4) == 0 ? QStringLiteral("0") : QStringLiteral("-1");
        const long long id = f.count("SELECT MAX(bID) FROM Billing WHERE bIsBill = -1 AND bOpen = " + state);
        // With no matching bill the maximum is not a positive id. The function then returns 0 and
        // leaves the customer text empty, and the caller skips its line changes.
        if (id <= 0)
            return 0;
        customer = textOf(f.scalar(QStringLiteral("SELECT bCustomer FROM Billing WHERE bID = %1").arg(id)));
        return static_cast<std::int32_t>(id);
    };
    auto sumOf = [&](const QString& column, const QString& from) {
        return f.summed("SELECT COALESCE(SUM(" + column + "), 0)" + from);
    };
    // Counted to prove at the end that these rare paths were really taken, as the random choices
    // alone do not promise it.
    int refunds = 0, orphanCloses = 0;

    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(step);
        const QString customer = customers[pick(customers.size())];
        const QString station = stations[pick(stations.size())];
        // Picks 0 to 10, where 10 falls to the default branch, the payment with points. Many steps
        // are refused by the state they meet; that is intended, since a refusal must keep the sums
        // in step as well.
        switch (pick(11)) {
        case 0:
            f.logOn(station, customer, pick(3));
            break;
        case 1:
            f.minutes(1 + pick(20));
            break;
        case 2:
            f.hub->Item(station)->logoffUser();
            break;
        case 3: {
            QString error;
            // Ranges from -2 to 2. A refund counts only when it was accepted.
            const int amount = pick(5) - 2;
            if (toLong(f.hub->settlement()->CustomerPayment(customer, amount, error)) == 0 && amount < 0)
                ++refunds;
            break;
        }
        case 4: {
            const long long id = f.count("SELECT MIN(bID) FROM Billing WHERE bIsBill = -1 AND bOpen = -1");
            // The payment ranges from -1 to 2, and about half of these calls also close the bill.
            if (id > 0)
                (void)f.hub->settlement()->BillPayment(static_cast<std::int32_t>(id), pick(4) - 1, pick(2) ? -1 : 0);
            break;
        }
        case 5: {
            const long long id = f.count("SELECT MAX(bID) FROM Billing WHERE bIsBill = -1 AND bOpen = 0 AND bAmount > 0");
            if (id > 0) {
                // Reads the figures from the row itself, so that the reopening takes back exactly
                // what the close had moved. Other figures would break the comparison of movements
                // with closed bills.
                const auto row = f.bills->bill(static_cast<std::int32_t>(id));
                (void)f.hub->settlement()->ReOPenBill(row->bID, row->bCustomer, row->bAmount.toDouble(),
                                                      row->bPayment.toDouble(), row->bLoyaltyPoints, row->bLPPayment);
            }
            break;
        }
        case 6: {
            // A customer without a running session leaves; another one comes.
            const QString ofHim = " FROM Billing WHERE bCustomer = '" + customer + "'";
            // A customer whose session is still running stays, and the step then does nothing.
            if (f.count("SELECT COUNT(*)" + ofHim + " AND bIsBill = 0") > 0)
                break;
            ASSERT_TRUE(f.db->cnn->executeScript("DELETE FROM Customers WHERE cID = '" + customer + "'"));
            customers.removeOne(customer);
            gone << customer;
            // Counts those present and those gone, so an id is not used twice: the first to leave
            // makes it 3 plus 1, which gives c4, and the next gives c5. A reused id would mix the
            // movements of two customers.
            customers << QStringLiteral("c%1").arg(customers.size() + gone.size());
            f.addCustomer(customers.last(), 3);
            const long long id = f.count("SELECT MIN(bID)" + ofHim + " AND bIsBill = -1 AND bOpen = -1");
            if (id > 0) {
                (void)f.hub->settlement()->makePaid(static_cast<std::int32_t>(id));
                // Adds one only if the bill really is closed now, whatever makePaid answered.
                orphanCloses += f.count(QStringLiteral("SELECT bOpen FROM Billing WHERE bID = %1").arg(id)) == 0;
            }
            break;
        }
        case 7:
            if (const auto bill = f.billOf(station))
                (void)f.hub->settlement()->BillCredit(bill->BillId(), pick(3));
            break;
        case 8: {
            QString payer;
            const std::int32_t id = lineTarget(payer);
            // Finds the newest line whose type is not 1. If the bill has none, the result is not
            // positive and the change and delete branches are skipped.
            const auto line = static_cast<std::int32_t>(
                f.count(QStringLiteral("SELECT MAX(bdID) FROM BillingDetails WHERE bdBill = %1 AND bdServiceType <> 1")
                            .arg(id)));
            Currency rate = Currency::fromWhole(-1);
            // One time in three a line is added. Otherwise an existing line is changed or deleted
            // with equal chance, so each of the three gets about a third when there is a line.
            if (id > 0 && pick(3) == 0)
                f.hub->lines()->AddService(id, station, payer, "scan", 1 + pick(3), rate);
            else if (id > 0 && line > 0 && pick(2) == 0)
                f.hub->lines()->UpdateService(id, station, payer, line, pick(4), Currency::fromRaw(2500 * pick(3)),
                                              Currency(), 1);
            else if (id > 0 && line > 0)
                (void)f.hub->lines()->DeleteService(id, line, station);
            break;
        }
        case 9: {
            if (f.hub->Item(station)->wsState() == ovBilling)
                break; // see lineTarget
            // A new number for each job keeps it from being taken for an earlier one on the same
            // computer.
            const QString job = QString::number(++jobs);
            const QString computer = "\\\\pc-" + station;
            // One time in three a printing report comes before the end report, and otherwise the
            // end comes alone, so both sequences are billed.
            if (pick(3) == 0)
                f.hub->printJobs()->CustomerPrinting("lp", computer, pick(4), job);
            f.hub->printJobs()->CustomerEndPrinting("lp", computer, 1 + pick(4), job);
            break;
        }
        default: {
            LoyaltyPoints::Payment payment;
            payment.customer = customer;
            payment.serviceId = "scan";
            payment.type = 3;
            payment.quantity = 1 + pick(3);
            payment.priceInPoints = 10;
            payment.priceInUnits = 0.3;
            f.hub->loyalty()->pay(payment);
            break;
        }
        }
        // Counts the stored bills whose amount differs from the sum of their lines. Bills without
        // any line are left out by the EXISTS condition, since there is nothing to compare.
        EXPECT_EQ(f.count("SELECT COUNT(*) FROM Billing b WHERE b.bIsBill = -1 AND b.bAmount <>"
                          " (SELECT COALESCE(SUM(bdAmount), 0) FROM BillingDetails WHERE bdBill = b.bID)"
                          " AND EXISTS (SELECT 1 FROM BillingDetails WHERE bdBill = b.bID)"),
                  0);
        // Those who left are included: their bills and movements outlive the customer row and must
        // still match each other.
        for (const QString& c : customers + gone) {
            const QString closed = " FROM Billing WHERE bCustomer = '" + c + "' AND bIsBill = -1 AND bOpen = 0";
            const QString moves = " FROM CustomerAccountUpdates WHERE cauCustomer = '" + c + "'";
            const Totals closedBills{sumOf("bAmount", closed), sumOf("bPayment", closed)};
            EXPECT_EQ((Totals{sumOf("cauAmountBilled", moves), sumOf("cauAmountPaid", moves)}), closedBills)
                << c.toStdString();
            if (!gone.contains(c)) {
                // Movements, closed bills and account totals must give the same pair of sums. The
                // totals are compared just for those who still have a row to read.
                EXPECT_EQ(totalsOf(f, c), closedBills) << c.toStdString();
            }
        }
        // Ends the run at the first broken step, because later steps would repeat the failure and
        // hide which action caused it.
        if (HasFailure())
            return;
    }
    // From here on the checks make sure the run was not empty: if the random steps had been
    // refused throughout, all the sums above would agree without proving anything.
    EXPECT_GT(f.count("SELECT COUNT(*) FROM Billing WHERE bIsBill = -1 AND bOpen = 0 AND bAmount > 0"), 0)
        << "the run closed session bills";
    EXPECT_GT(refunds, 0);
    EXPECT_GT(f.count("SELECT COUNT(*) FROM Billing WHERE bIsBill = -1 AND bPayment < 0"), 0)
        << "bills were paid below zero";
    EXPECT_GT(orphanCloses, 0);
    // Payments with points are kept on loyalty bills, which are left out here, so that a line
    // found must come from the service line steps.
    EXPECT_GT(f.count("SELECT COUNT(*) FROM BillingDetails WHERE bdServiceType = 3 AND bdBill IN"
                      " (SELECT bID FROM Billing WHERE bIsLoyaltyBill = 0)"), 0) << "service lines were written";
    EXPECT_GT(f.count("SELECT COUNT(*) FROM BillingDetails WHERE bdServiceType = 2"), 0) << "print jobs were billed";
    EXPECT_GT(f.count("SELECT COUNT(*) FROM Billing WHERE bIsLoyaltyBill = -1"), 0) << "points paid for services";
}

} // namespace
} // namespace ov
