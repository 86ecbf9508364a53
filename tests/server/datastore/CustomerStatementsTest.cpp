// Customer accounts: lookups, activation, running totals, balances and the
// time of the last finished session.

#include "tests/server/datastore/StatementFixture.h"

#include "server/datastore/Recordset.h"

namespace ov::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Seeds bills and customers directly through insert, calls the customer statements on db, and
// checks either the recordset they return or the rows they leave behind. Sessions go in through
// addSession, which writes a bill and its detail line. Changes to a customer are read back through
// customerColumn, a fresh lookup each time. Some tests count on tables that start empty: the
// largest cVI must be 0 before any customer exists, and the first movement must get the id 1.
class CustomerStatements : public StatementFixture {
protected:
    void addCustomer(const QString& id) { insert(u"Customers"_s, {{u"cID"_s, id}}); }

    // A bill of `customer` with a computer-use line of `minutes`.
    void addSession(const QString& customer, AutomationDate start, double minutes, int open = 0,
                    const QString& workstation = u"PC1"_s, int lineType = 1)
    {
        // Flags are stored as -1 for true, so an open bill is passed in as -1 and a finished one
        // as 0.
        insert(u"Billing"_s, {{u"bCustomer"_s, customer}, {u"bTime"_s, start}, {u"bOpen"_s, open},
                              {u"bIsBill"_s, -1}, {u"bWsName"_s, workstation}});
        // The detail line needs the id the bill was just given. Reading the highest bID finds it
        // only while ids ascend and no other bill is inserted in between.
        const Variant bill = scalar(u"SELECT MAX(bID) FROM Billing"_s);
        insert(u"BillingDetails"_s, {{u"bdBill"_s, bill}, {u"bdServiceType"_s, lineType},
                                     {u"bdServiceQuantity"_s, minutes}});
    }

    // Looks the customer up anew on each call, so it sees what the last statement wrote. An id
    // without a row gives a default Variant instead of reading past the end.
    Variant customerColumn(const QString& id, const QString& column)
    {
        auto row = db->customer(id);
        return row->eof() ? Variant() : row->value(column);
    }

    // Both logon statements must give exactly one row even when nothing matches; the missing time
    // is then a null in that row, not an empty recordset.
    static Variant lastLogon(const RecordsetPtr& rows)
    {
        EXPECT_EQ(rows->recordCount(), 1);
        return rows->value(u"LastLogonTime"_s);
    }
};

TEST_F(CustomerStatements, UnknownCustomerGivesAnOpenEmptyRecordset)
{
    // With one customer present, the empty result below comes from the id not matching, not from
    // an empty table.
    addCustomer(u"ann"_s);
    auto none = db->customer(u"nobody"_s);
    ASSERT_TRUE(none->isOpen());
    EXPECT_TRUE(none->eof());
    EXPECT_TRUE(none->bof());
    EXPECT_EQ(db->customer(u"ANN"_s)->recordCount(), 1) << "customer ids are matched without regard to case";
}

TEST_F(CustomerStatements, LastLogonIsTheEndOfTheLatestFinishedWorkstationSession)
{
    // The expected time is start plus minutes: 23:50 and 20 minutes give 00:10 the next day. In
    // the case with a line of type 2, counting its 500 minutes would give 18:20 instead of 10:30.
    struct Case {
        const char* what;
        std::vector<std::tuple<AutomationDate, double, int, QString, int>> sessions; // start, minutes, open, ws, type
        Variant expected;
    } cases[] = {
        {"a session from 10:00 lasting 30 minutes", {{at(2024, 5, 1, 10, 0), 30, 0, u"PC1"_s, 1}},
         Variant(at(2024, 5, 1, 10, 30))},
        {"the later of two sessions, past midnight",
         {{at(2024, 5, 1, 10, 0), 30, 0, u"PC1"_s, 1}, {at(2024, 5, 1, 23, 50), 20, 0, u"PC2"_s, 1}},
         Variant(at(2024, 5, 2, 0, 10))},
        {"an open bill does not count", {{at(2024, 5, 1, 10, 0), 30, -1, u"PC1"_s, 1}}, Variant::null()},
        {"a desk bill without a workstation does not count", {{at(2024, 5, 1, 10, 0), 30, 0, u""_s, 1}},
         Variant::null()},
        {"only the computer-use line gives the length",
         {{at(2024, 5, 1, 10, 0), 30, 0, u"PC1"_s, 1}, {at(2024, 5, 1, 10, 0), 500, 0, u"PC1"_s, 2}},
         Variant(at(2024, 5, 1, 10, 30))},
        {"no bill at all", {}, Variant::null()},
    };
    // All cases share one database, so each gets its own customer (guest1, guest2 and so on) and
    // sees no sessions of the cases before it.
    int n = 0;
    for (const Case& c : cases) {
        const QString customer = u"guest%1"_s.arg(++n);
        addSession(u"other"_s, at(2024, 6, 1, 12, 0), 5); // someone else's later session never counts
        for (const auto& [start, minutes, open, ws, type] : c.sessions)
            addSession(customer, start, minutes, open, ws, type);
        EXPECT_EQ(lastLogon(db->LastCustomerLogon(customer)), c.expected) << c.what;
    }
}

TEST_F(CustomerStatements, OldLastLogonIsTheLatestBillStart)
{
    // This bill is open and has no workstation, yet its time is the answer: the old statement
    // takes the start, 10:00, and does not add the 30 minutes. The older bill is inserted second,
    // so insertion order cannot decide.
    addSession(u"ann"_s, at(2024, 5, 1, 10, 0), 30, -1, u""_s);
    addSession(u"ann"_s, at(2024, 4, 1, 10, 0), 30);
    EXPECT_EQ(lastLogon(db->LastCustomerLogonOld(u"ann"_s)), Variant(at(2024, 5, 1, 10, 0)));
    EXPECT_EQ(lastLogon(db->LastCustomerLogonOld(u"nobody"_s)), Variant::null());
}

TEST_F(CustomerStatements, ActivationSetsTheFlagAndTheDateEveryTime)
{
    addCustomer(u"ann"_s);
    addCustomer(u"bob"_s);
    // The second round activates an account that is already active, and its date must replace the
    // first one.
    for (const AutomationDate day : {at(2024, 1, 1, 8, 0), at(2024, 2, 3, 9, 15)}) {
        db->ActivateAccount(u"ann"_s, day);
        db->ActivateLoyaltyProgram(u"ann"_s, day);
        EXPECT_EQ(customerColumn(u"ann"_s, u"cActivated"_s), Variant(true));
        EXPECT_EQ(customerColumn(u"ann"_s, u"cActivationDate"_s), Variant(day));
        EXPECT_EQ(customerColumn(u"ann"_s, u"cPointsActivated"_s), Variant(true));
        EXPECT_EQ(customerColumn(u"ann"_s, u"cPointsActivationDate"_s), Variant(day));
    }
    // The other customer keeps its defaults, so the updates touch only the id they are given.
    EXPECT_EQ(customerColumn(u"bob"_s, u"cActivated"_s), Variant(false));
    EXPECT_EQ(customerColumn(u"bob"_s, u"cActivationDate"_s), Variant::null());
}

TEST_F(CustomerStatements, TotalsAddUpInTheDatabaseAndNullStaysNull)
{
    addCustomer(u"ann"_s);
    insert(u"Customers"_s, {{u"cID"_s, u"nil"_s}, {u"cTotalAmount"_s, Variant::null()}});
    // The last two columns are running sums, not results of a single step: 1.0001 + 2.9999 = 4,
    // then 4 - 10 = -6. The fourth decimal must survive the addition.
    struct Step {
        Currency amount;
        Currency payment;
        Currency totalAmount;
        Currency totalPayment;
    } steps[] = {
        {money(1.0001), money(0.5), money(1.0001), money(0.5)},
        {money(2.9999), money(-0.5), money(4), money(0)},
        {money(-10), money(0.0001), money(-6), money(0.0001)},
    };
    for (const Step& s : steps) {
        db->UpdateCustomerTotals(u"ann"_s, s.amount, s.payment);
        db->UpdateCustomerTotals(u"nil"_s, s.amount, s.payment);
        EXPECT_EQ(customerColumn(u"ann"_s, u"cTotalAmount"_s), Variant(s.totalAmount));
        EXPECT_EQ(customerColumn(u"ann"_s, u"cTotalPayment"_s), Variant(s.totalPayment));
    }
    // Null plus an amount is null in SQL, so three updates still leave this total null.
    EXPECT_EQ(customerColumn(u"nil"_s, u"cTotalAmount"_s), Variant::null());
}

TEST_F(CustomerStatements, BalanceSumsMoneyColumnsOnlyAndHasNoRowWithoutBills)
{
    insert(u"Billing"_s, {{u"bCustomer"_s, u"ann"_s}, {u"bAmount"_s, money(2.5)}, {u"bPayment"_s, money(1)}});
    insert(u"Billing"_s, {{u"bCustomer"_s, u"Ann"_s}, {u"bAmount"_s, money(0.0001)}, {u"bPayment"_s, money(0)}});
    // Its 50 stands in the loyalty columns; counted as money, it would raise the total from 2.5001
    // to 52.5001.
    insert(u"Billing"_s, {{u"bCustomer"_s, u"ann"_s}, {u"bIsLoyaltyBill"_s, -1}, {u"bLPAmount"_s, money(50)},
                          {u"bLPPayment"_s, 50.0}});
    insert(u"Billing"_s, {{u"bCustomer"_s, u"bob"_s}, {u"bAmount"_s, money(9)}});

    auto balance = db->CustomerBalance(u"ann"_s);
    ASSERT_EQ(balance->recordCount(), 1);
    EXPECT_EQ(balance->value(u"TotalAmount"_s), Variant(money(2.5001)));
    EXPECT_EQ(balance->value(u"TotalPayment"_s), Variant(money(1)));

    // Unlike the last logon, a balance without bills has no row at all, so a caller must check for
    // one before reading the totals.
    auto none = db->CustomerBalance(u"nobody"_s);
    ASSERT_TRUE(none->isOpen());
    EXPECT_EQ(none->recordCount(), 0);
}

TEST_F(CustomerStatements, LargestViIsZeroWithoutAnyThenTheLargest)
{
    EXPECT_EQ(db->MaxCAVI(), 0);
    addCustomer(u"ann"_s);
    EXPECT_EQ(db->MaxCAVI(), 0) << "a customer without cVI";
    // The larger value is inserted first, so taking the latest row would give 3.
    insert(u"Customers"_s, {{u"cID"_s, u"bob"_s}, {u"cVI"_s, 12}});
    insert(u"Customers"_s, {{u"cID"_s, u"cy"_s}, {u"cVI"_s, 3}});
    EXPECT_EQ(db->MaxCAVI(), 12);
}

TEST_F(CustomerStatements, LastBillIsTheNewestDayThenTheNewestTime)
{
    const auto addBill = [&](int day, AutomationDate time, int serviceType) {
        insert(u"Billing"_s, {{u"bCustomer"_s, u"ann"_s}, {u"bDayID"_s, day}, {u"bTime"_s, time},
                              {u"bServiceType"_s, serviceType}});
    };
    addBill(10, at(2024, 1, 10, 23, 0), 1);
    addBill(11, at(2024, 1, 11, 8, 0), 1);
    addBill(11, at(2024, 1, 11, 9, 0), 1);
    // Day 12 is the newest but drops out for its service type. That leaves day 11 with two bills,
    // of which 9:00 wins over 8:00.
    addBill(12, at(2024, 1, 12, 9, 0), 2); // not computer use

    auto last = db->CustomerLastBill(u"ann"_s);
    ASSERT_EQ(last->recordCount(), 1);
    EXPECT_EQ(last->value(u"bDayID"_s), Variant(11));
    EXPECT_EQ(last->value(u"bTime"_s), Variant(at(2024, 1, 11, 9, 0)));
    EXPECT_EQ(last->fieldCount(), 3);
    EXPECT_EQ(db->CustomerLastBill(u"bob"_s)->recordCount(), 0);
}

TEST_F(CustomerStatements, MovementsAreAddedThroughTheirReader)
{
    // The recordset that reads the movements also takes new ones: addNew starts a row, setValue
    // fills it, and update writes it.
    auto movements = db->CustomerAccountUpdates();
    ASSERT_TRUE(movements->addNew());
    movements->setValue(u"cauCustomer"_s, u"ann"_s);
    movements->setValue(u"cauAmountBilled"_s, money(3.25));
    ASSERT_TRUE(movements->update()) << movements->lastError().toString().toStdString();
    // The id was never set here; after update the recordset stands on the new row and shows the
    // one the database assigned.
    EXPECT_EQ(movements->value(u"cauID"_s), Variant(1));
    EXPECT_EQ(scalar(u"SELECT cauAmountBilled FROM CustomerAccountUpdates WHERE cauCustomer = 'ann'"_s),
              Variant(money(3.25)));
}

} // namespace
} // namespace ov::test
