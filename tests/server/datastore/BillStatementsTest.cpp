// Bills and bill lines: what each writer changes and leaves alone, and what
// the readers add up.

#include "tests/server/datastore/StatementFixture.h"

#include "server/datastore/Recordset.h"

namespace ov::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Puts rows into the tables by column, without going through the writers under test. Flags are
// stored as -1 for true and 0 for false, while the expectations read them back as Boolean
// variants.
class BillStatements : public StatementFixture {
protected:
    // A stored bill of `customer` in the given states; returns its id.
    std::int32_t addBill(const QString& customer, int open, int isBill, int shift = 1)
    {
        // The sync id 9 and the amounts of 1 are marks: a test can tell a column that was reset or
        // rewritten from one that was left alone.
        insert(u"Billing"_s, {{u"bCustomer"_s, customer}, {u"bOpen"_s, open}, {u"bIsBill"_s, isBill},
                              {u"bShift"_s, shift}, {u"bSynchID"_s, 9}, {u"bAmount"_s, money(1)},
                              {u"bUnroundedAmount"_s, money(1)}});
        // The row just inserted has the largest id, as ids grow from 1 in these tests.
        return *toLong(scalar(u"SELECT MAX(bID) FROM Billing"_s));
    }

    // Tests name lines by bdID in the order of insertion, counting from 1, so a line added ahead
    // of the others shifts the ids they use.
    void addLine(std::int32_t bill, int serviceType, double amount, double points = 0)
    {
        insert(u"BillingDetails"_s, {{u"bdBill"_s, bill}, {u"bdServiceType"_s, serviceType},
                                     {u"bdAmount"_s, money(amount)}, {u"bdUnroundedAmount"_s, money(amount)},
                                     {u"bdLoyaltyPoints"_s, points}});
    }

    Variant billColumn(std::int32_t bill, const QString& column)
    {
        // The column name becomes part of the statement text, because an identifier cannot be
        // bound as a parameter.
        return scalar(u"SELECT %1 FROM Billing WHERE bID = %2"_s.arg(column).arg(bill));
    }

    QString billingSnapshot()
    {
        // The inner SELECT fixes the row order, so two snapshots can be compared as text. A column
        // added here must never be NULL: joining NULL with || gives NULL, and group_concat skips
        // it, so the whole row would vanish from the text.
        return textOf(scalar(u"SELECT group_concat(bID || ':' || bOpen || ':' || bIsBill || ':' || bShift"
                             " || ':' || bSynchID || ':' || bPayment || ':' || bCredit || ':' || bAmount, ';')"
                             " FROM (SELECT * FROM Billing ORDER BY bID)"_s));
    }
};

TEST_F(BillStatements, WritersWhoseConditionMatchesNoRowChangeNothing)
{
    addBill(u"ann"_s, -1, -1);
    addBill(u"bob"_s, 0, -1);
    const QString before = billingSnapshot();

    // The table holds bills 1 and 2 only, so 99 matches nothing. The writers report this as 0, and
    // the snapshot shows that neither the open nor the closed bill was touched.
    EXPECT_EQ(db->CloseBill(99), 0);
    EXPECT_EQ(db->openBill(99), 0);
    EXPECT_EQ(db->BillPayment(99, 5, 0), 0);
    EXPECT_EQ(db->UpdateBillCredit(99, 5), 0);
    EXPECT_EQ(db->UpdateBill(99, money(5), money(5), 1), 0);
    EXPECT_EQ(db->MakeBill(99, money(5), money(5), u"PC"_s, 0, 3, u"S"_s, 1, u"e"_s), 0);
    EXPECT_EQ(db->ResetBillingHistory(u"nobody"_s), 0);

    EXPECT_EQ(billingSnapshot(), before);
}

TEST_F(BillStatements, PaymentGoesToTheBillWhoseIdIsGivenWithTheOpenFlagAsPassed)
{
    const std::int32_t first = addBill(u"ann"_s, -1, -1);
    const std::int32_t second = addBill(u"ann"_s, 0, -1);
    // The flags passed differ from the stored ones at each step: the first bill is closed and
    // later opened again, the second goes from closed to open. The first bill is paid twice, 2.5
    // and then -0.0001, and must end at -0.0001, so a payment replaces the earlier one and is not
    // added to it. That amount is also the smallest step Currency can hold.
    struct Case {
        std::int32_t bill;
        double amount;
        std::int16_t open;
    } cases[] = {{first, 2.5, 0}, {second, 12.34, -1}, {first, -0.0001, -1}};
    for (const Case& c : cases) {
        EXPECT_TRUE(db->BillPayment(c.bill, c.amount, c.open));
        EXPECT_EQ(billColumn(c.bill, u"bPayment"_s), Variant(money(c.amount))) << c.amount;
        EXPECT_EQ(billColumn(c.bill, u"bOpen"_s), Variant(c.open == -1)) << c.open;
    }
    // Read once more after the last payment to the first bill, which must not have reached this
    // one.
    EXPECT_EQ(billColumn(second, u"bPayment"_s), Variant(money(12.34)));
}

TEST_F(BillStatements, CreditAndReopenTouchOnlyTheirBill)
{
    // Both bills belong to the same customer and start closed with sync id 9, so a writer that
    // selected by customer would show up in the second one.
    const std::int32_t bill = addBill(u"ann"_s, 0, -1);
    const std::int32_t other = addBill(u"ann"_s, 0, -1);

    EXPECT_TRUE(db->UpdateBillCredit(bill, -2));
    EXPECT_TRUE(db->openBill(bill));

    EXPECT_EQ(billColumn(bill, u"bCredit"_s), Variant(money(-2)));
    EXPECT_EQ(billColumn(bill, u"bOpen"_s), Variant(true));
    // Both writes have run by now, so this shows that the sync id ends at 0, not which of the two
    // calls reset it.
    EXPECT_EQ(billColumn(bill, u"bSynchID"_s), Variant(0));
    EXPECT_EQ(billColumn(other, u"bOpen"_s), Variant(false));
    EXPECT_EQ(billColumn(other, u"bSynchID"_s), Variant(9));
}

// The money and the points variant write the same columns but for the amounts.
TEST_F(BillStatements, MakeBillWritesMoneyOrPointsAmountsAndStoresTheBill)
{
    struct Case {
        bool loyalty;
        const char* writtenAmount;
        const char* untouchedAmount;
    } cases[] = {{false, "bAmount", "bLPAmount"}, {true, "bLPAmount", "bAmount"}};
    for (const Case& c : cases) {
        // Starts as an open running session, so both bOpen and bIsBill have to change for the
        // checks below to hold.
        const std::int32_t bill = addBill(u"ann"_s, -1, 0);
        // Both methods have the same signature, so one member pointer lets the two variants share
        // the call and the checks.
        const auto make = c.loyalty ? &OVdb::MakeLoyaltyBill : &OVdb::MakeBill;
        EXPECT_TRUE(((*db).*make)(bill, money(7.25), money(7.2468), u"PC'1"_s, 0, 42, u"site"_s, 3.5, u"emp"_s));

        QString written = QString::fromLatin1(c.writtenAmount);
        const QString untouched = QString::fromLatin1(c.untouchedAmount);
        EXPECT_EQ(billColumn(bill, written), Variant(money(7.25))) << c.loyalty;
        // Derives the companion column from the rounded one: bAmount becomes bUnroundedAmount and
        // bLPAmount becomes bLPUnroundedAmount.
        written.replace(u"Amount"_s, u"UnroundedAmount"_s);
        EXPECT_EQ(billColumn(bill, written), Variant(money(7.2468))) << c.loyalty;
        // The points variant must leave bAmount at the 1 that addBill stored. The money variant
        // must leave bLPAmount at 0, as addBill gives that column no value.
        EXPECT_EQ(billColumn(bill, untouched), Variant(money(c.loyalty ? 1 : 0))) << c.loyalty;
        EXPECT_EQ(billColumn(bill, u"bIsBill"_s), Variant(true));
        EXPECT_EQ(billColumn(bill, u"bOpen"_s), Variant(false));
        // The apostrophe has to arrive as plain text and must not end a string literal in the
        // statement.
        EXPECT_EQ(billColumn(bill, u"bWsName"_s), Variant(u"PC'1"_s));
        EXPECT_EQ(billColumn(bill, u"bSynchID"_s), Variant(42));
        EXPECT_EQ(billColumn(bill, u"bLoyaltyPoints"_s), Variant(3.5));
        EXPECT_EQ(billColumn(bill, u"bEmployee"_s), Variant(u"emp"_s));
    }
}

TEST_F(BillStatements, LineWritesNeedBothTheBillAndTheLine)
{
    const std::int32_t bill = addBill(u"ann"_s, -1, 0);
    addLine(bill, 1, 1);
    const auto lineAmount = [&](const char* column) {
        return scalar(u"SELECT %1 FROM BillingDetails WHERE bdID = 1"_s.arg(QLatin1String(column)));
    };

    // The call returns true although no line belongs to that bill, so the result cannot tell
    // whether anything was written; the amount read back can.
    EXPECT_TRUE(db->MakeBillingDetails(bill + 1, u"PC"_s, 1, 99, u"other"_s, money(9), money(9), 9));
    EXPECT_EQ(lineAmount("bdAmount"), Variant(money(1))) << "a line of another bill must not change";

    // The percent sign and underscore in the rate are wildcards in LIKE, but here they must be
    // stored unchanged.
    EXPECT_TRUE(db->MakeBillingDetails(bill, u"PC"_s, 1, 31, u"Standard 50%_off"_s, money(3.1), money(3.0999), 2));
    EXPECT_EQ(lineAmount("bdAmount"), Variant(money(3.1)));
    EXPECT_EQ(lineAmount("bdUnroundedAmount"), Variant(money(3.0999)));
    EXPECT_EQ(lineAmount("bdServiceQuantity"), Variant(31.0));
    EXPECT_EQ(lineAmount("bdServiceRate"), Variant(u"Standard 50%_off"_s));
    EXPECT_EQ(lineAmount("bdLoyaltyPoints"), Variant(2.0));

    // Runs on the line that already holds 3.1 from the money variant, so the last check can see
    // whether the points variant overwrites it.
    EXPECT_TRUE(db->MakeLoyaltyBillingDetails(bill, u"PC"_s, 1, 32, u"Standard"_s, money(4), money(4.0001), 0));
    EXPECT_EQ(lineAmount("bdLPAmount"), Variant(money(4)));
    EXPECT_EQ(lineAmount("bdLPUnroundedAmount"), Variant(money(4.0001)));
    EXPECT_EQ(lineAmount("bdAmount"), Variant(money(3.1))) << "the points variant leaves the money alone";
}

TEST_F(BillStatements, AddedServiceCarriesOneAmountInBothColumnsAndTextsAsGiven)
{
    const std::int32_t bill = addBill(u"ann"_s, -1, -1);
    // Only one amount is passed, and the reader must find 2.5 in both the rounded and the
    // unrounded column. The texts contain an apostrophe, a percent sign and underscores to show
    // that none of them is treated as syntax.
    EXPECT_TRUE(db->AddBillService(bill, u"PC_1"_s, 2, u"Print'A4"_s, u"100% cotton_paper"_s, u"page"_s, 18.0, 3,
                                   u"0.5"_s, money(2.5), 1.5));

    auto lines = db->BillDetail(bill);
    ASSERT_EQ(lines->recordCount(), 1);
    EXPECT_EQ(lines->value(u"bdAmount"_s), Variant(money(2.5)));
    EXPECT_EQ(lines->value(u"bdUnroundedAmount"_s), Variant(money(2.5)));
    EXPECT_EQ(lines->value(u"bdServiceType"_s), Variant(std::int16_t(2)));
    EXPECT_EQ(lines->value(u"bdServiceID"_s), Variant(u"Print'A4"_s));
    EXPECT_EQ(lines->value(u"bdServiceDescription"_s), Variant(u"100% cotton_paper"_s));
    EXPECT_EQ(lines->value(u"bdWsName"_s), Variant(u"PC_1"_s));
    EXPECT_EQ(lines->value(u"bdServiceTax"_s), Variant(18.0));
    EXPECT_EQ(lines->value(u"bdServiceQuantity"_s), Variant(3.0));
    EXPECT_EQ(lines->value(u"bdLoyaltyPoints"_s), Variant(1.5));
}

TEST_F(BillStatements, ServicesAmountLeavesOutOneTypeAndIsNullWithoutLines)
{
    const std::int32_t bill = addBill(u"ann"_s, -1, -1);
    addLine(bill, 1, 2.5, 1);
    addLine(bill, 2, 0.3333, 0.5);
    addLine(addBill(u"bob"_s, -1, -1), 2, 100, 100); // another bill's line never counts
    // No line has type 100, so leaving it out keeps both lines: 2.5 + 0.3333 = 2.8333 and 1 + 0.5
    // = 1.5 points. Leaving out type 1 or type 2 keeps just the other line. The last case names a
    // bill without lines, past the one added for bob.
    struct Case {
        std::int32_t bill;
        std::int16_t leftOut;
        Variant amount;
        Variant points;
    } cases[] = {
        {bill, 100, Variant(money(2.8333)), Variant(1.5)},
        {bill, 1, Variant(money(0.3333)), Variant(0.5)},
        {bill, 2, Variant(money(2.5)), Variant(1.0)},
        {bill + 7, 100, Variant::null(), Variant::null()},
    };
    for (const Case& c : cases) {
        auto sums = db->BillServicesAmount(c.bill, c.leftOut);
        // The sums come as one row even for a bill without lines; there the row holds NULL, not 0,
        // and callers have to allow for that.
        ASSERT_EQ(sums->recordCount(), 1);
        EXPECT_EQ(sums->value(u"SumAmount"_s), c.amount) << c.leftOut;
        EXPECT_EQ(sums->value(u"SumUnroundedAmount"_s), c.amount) << c.leftOut;
        EXPECT_EQ(sums->value(u"sumpoints"_s), c.points) << c.leftOut;
    }
}

TEST_F(BillStatements, ComputerUseLineAndDeletionAreByLine)
{
    const std::int32_t bill = addBill(u"ann"_s, -1, 0);
    // The lines get ids 1, 2 and 3 with types 2, 1 and 2. The middle one is the sole line of type
    // 1, so an amount of 2 shows that the reader picks by type and not by position.
    addLine(bill, 2, 1);
    addLine(bill, 1, 2);
    addLine(bill, 2, 3);

    auto computerUse = db->BillingDetailsBill(bill);
    ASSERT_EQ(computerUse->recordCount(), 1);
    EXPECT_EQ(computerUse->value(u"bdAmount"_s), Variant(money(2)));

    EXPECT_TRUE(db->DeleteService(3));
    EXPECT_EQ(scalar(u"SELECT group_concat(bdID) FROM (SELECT bdID FROM BillingDetails ORDER BY bdID)"_s), Variant(u"1,2"_s));
}

TEST_F(BillStatements, ShiftMoveAndHistoryResetPickTheirBills)
{
    // The new shift takes every bill except one that is both stored and closed. The reset closes a
    // bill only if it is the customer's, stored and open, so a running session stays open.
    struct Row {
        const char* customer;
        int open;
        int isBill;
        bool movesToNewShift;
        bool closedByReset; // reset of "Ann"
    } rows[] = {
        {"ann", -1, -1, true, true},   // stored, waiting at the desk
        {"ann", 0, -1, false, false},  // closed
        {"ann", -1, 0, true, false},   // running session
        {"bob", -1, -1, true, false},  // someone else's
        {"ann", 0, 0, true, false},    // a running session whatever its open flag
    };
    for (const Row& r : rows)
        addBill(QString::fromLatin1(r.customer), r.open, r.isBill);

    EXPECT_TRUE(db->toNewShift(77));
    // The bills are stored under "ann", so the customer has to be matched without regard to case.
    EXPECT_TRUE(db->ResetBillingHistory(u"Ann"_s));

    for (std::size_t i = 0; i < std::size(rows); ++i) {
        // The table was empty before the loop above, so row i of the list has id i + 1.
        const auto id = static_cast<std::int32_t>(i + 1);
        EXPECT_EQ(billColumn(id, u"bShift"_s), Variant(rows[i].movesToNewShift ? 77 : 1)) << i;
        // Rows that started closed stay closed in any event; closedByReset matters just for the
        // ones that started open.
        const bool openAfter = rows[i].open == -1 && !rows[i].closedByReset;
        EXPECT_EQ(billColumn(id, u"bOpen"_s), Variant(openAfter)) << i;
    }
}

TEST_F(BillStatements, MakeAllBillsStoresRunningSessionsOnly)
{
    const std::int32_t running = addBill(u"ann"_s, -1, 0);
    const std::int32_t stored = addBill(u"ann"_s, 0, -1);
    // The reader and the writer must agree on what a running session is: one is listed before the
    // call and none after it.
    ASSERT_EQ(db->NotBills()->recordCount(), 1);

    EXPECT_TRUE(db->MakeAllBills());

    EXPECT_EQ(billColumn(running, u"bIsBill"_s), Variant(true));
    EXPECT_EQ(billColumn(stored, u"bIsBill"_s), Variant(true));
    EXPECT_EQ(db->NotBills()->recordCount(), 0);
}

TEST_F(BillStatements, MaxBillIdIsZeroOnAnEmptyTableThenTheLargestId)
{
    // MAX over an empty table is NULL in SQL, so the 0 has to be supplied in its place.
    EXPECT_EQ(db->MaxBillID(), 0);
    addBill(u"ann"_s, -1, -1);
    addBill(u"ann"_s, -1, -1);
    EXPECT_EQ(db->MaxBillID(), 2);
}

TEST_F(BillStatements, ToSendIsAPageOfTwentyFromTheGivenSentId)
{
    // Ids count from 1 as well, so each row's bID equals its bSentId and the expected first id can
    // be read as a sent id.
    for (int sent = 1; sent <= 30; ++sent)
        insert(u"Billing"_s, {{u"bSentId"_s, sent}});
    // The starting id is included: from 5 the page holds 5 to 24, and from 25 only the six rows 25
    // to 30 are left.
    struct Case {
        std::int32_t from;
        int rows;
        std::int32_t firstId;
    } cases[] = {{0, 20, 1}, {5, 20, 5}, {25, 6, 25}, {31, 0, 0}};
    for (const Case& c : cases) {
        auto page = db->ToSend(c.from);
        EXPECT_EQ(page->recordCount(), c.rows) << c.from;
        // An empty page has no current row to read an id from.
        if (c.rows > 0)
            EXPECT_EQ(page->value(u"bID"_s), Variant(c.firstId)) << c.from;
    }
}

// A session adds its bill through the reader of one bill and takes the new id.
TEST_F(BillStatements, BillReaderAddsARowAndCarriesTheComputerUseMinutes)
{
    // No bill has id 0, so this gives an empty recordset with the columns of a bill, which can
    // still take a new row.
    auto none = db->Bill(0);
    ASSERT_TRUE(OVdb::EmptyRecordset(none));
    ASSERT_TRUE(none->addNew()) << none->lastError().toString().toStdString();
    none->setValue(u"bCustomer"_s, u"ann"_s);
    ASSERT_TRUE(none->update()) << none->lastError().toString().toStdString();
    // The id the database assigned can be read from the same recordset after update, without a
    // second query.
    const Variant id = none->value(u"bID"_s);
    ASSERT_EQ(id.type(), Variant::Type::Long);

    addLine(id.asLong(), 1, 2);
    // addLine sets no quantity, so the 45 is written here; the reader of the bill then shows it as
    // bdServiceTypeQuantity beside the bill's own columns.
    EXPECT_TRUE(db->MakeBillingDetails(id.asLong(), u"PC"_s, 1, 45, u"Std"_s, money(2), money(2), 0));
    auto bill = db->Bill(id.asLong());
    ASSERT_EQ(bill->recordCount(), 1);
    EXPECT_EQ(bill->value(u"bCustomer"_s), Variant(u"ann"_s));
    EXPECT_EQ(bill->value(u"bdServiceTypeQuantity"_s), Variant(45.0));
}

} // namespace
} // namespace ov::test
