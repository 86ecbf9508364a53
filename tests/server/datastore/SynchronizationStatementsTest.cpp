// Batches for the central server, suite billing records and suite guest
// numbers.

#include "tests/server/datastore/StatementFixture.h"

#include "server/datastore/Recordset.h"

#include <vector>

namespace ov::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Adds seeding of closed bills and a way to read one numeric column as a plain vector, so that
// batches can be compared with expected counters.
class SynchronizationStatements : public StatementFixture {
protected:
    // Closed bills with the given counters, in that order of adding.
    void addClosedBills(const std::vector<int>& counters)
    {
        for (int counter : counters)
            insert(u"Billing"_s, {{u"bSynchID"_s, counter}, {u"bOpen"_s, 0}, {u"bIsBill"_s, -1}});
    }

    // Rewinds first, so a recordset that was already read gives its full column again, and leaves
    // the cursor behind the last row. Each value must convert to a Long, since the conversion is
    // dereferenced unchecked.
    static std::vector<int> column(const RecordsetPtr& rows, const QString& name)
    {
        std::vector<int> values;
        for (rows->moveFirst(); !rows->eof(); rows->moveNext())
            values.push_back(*toLong(rows->value(name)));
        return values;
    }
};

// Both ends are included: counters(1, 60) has 60 entries.
std::vector<int> counters(int from, int to)
{
    std::vector<int> out;
    for (int i = from; i <= to; ++i)
        out.push_back(i);
    return out;
}

// The caller passes the last counter it received as the start of the next batch. If a batch were
// cut at exactly fifty rows, the second bill with counter 50 would be in neither: too late for the
// first, and not above 50 for the next.
TEST_F(SynchronizationStatements, BatchKeepsRowsTiedWithTheFiftiethAndTheNextStartsAfterThem)
{
    // 120 bills, counters 1..120 except that the 51st shares the 50th's counter;
    // added in reverse so that store order is not counter order.
    std::vector<int> ids = counters(1, 120);
    // Index 50 is the 51st entry, so the counters run 49, 50, 50, 52 and the value 51 is missing.
    ids[50] = 50;
    addClosedBills(std::vector<int>(ids.rbegin(), ids.rend()));

    auto first = db->BillsForSynchronization(0);
    const std::vector<int> firstCounters = column(first, u"bSynchID"_s);
    // Fifty rows plus the one tied with the fiftieth.
    ASSERT_EQ(firstCounters.size(), 51u);
    EXPECT_TRUE(std::is_sorted(firstCounters.begin(), firstCounters.end()));
    EXPECT_EQ(firstCounters.front(), 1);
    EXPECT_EQ(firstCounters[49], 50);
    EXPECT_EQ(firstCounters[50], 50);

    // Asks for counters above 50: fifty rows from 52 to 101, with no tie at the end to extend the
    // batch.
    const std::vector<int> second = column(db->BillsForSynchronization(firstCounters.back()), u"bSynchID"_s);
    ASSERT_EQ(second.size(), 50u);
    EXPECT_EQ(second.front(), 52);
    EXPECT_EQ(second.back(), 101);

    const std::vector<int> third = column(db->BillsForSynchronization(second.back()), u"bSynchID"_s);
    // What is left is 102 to 120, which makes 19 rows.
    EXPECT_EQ(third.size(), 19u);
    EXPECT_TRUE(db->BillsForSynchronization(120)->eof());
}

// The three exports share one batch rule; ties decide the batch size.
TEST_F(SynchronizationStatements, EveryExportTakesFiftyPlusTiesWithTheLast)
{
    // Counters to store and the batch size they must give. With three sharing the 50th, the
    // counters run 49, 50, 50, 50, 53, so the batch grows to 52. In the tie that ends at the 50th
    // they run 48, 49, 49, 51: the tied rows are already inside and the batch stays at 50.
    struct Shape {
        const char* name;
        std::vector<int> counters;
        std::size_t rows;
    } shapes[] = {
        {"no ties", counters(1, 60), 50},
        {"three share the 50th", [] { auto c = counters(1, 60); c[50] = c[51] = 50; return c; }(), 52},
        {"a tie ending at the 50th", [] { auto c = counters(1, 60); c[48] = 49; c[49] = 49; return c; }(), 50},
        {"all alike", std::vector<int>(70, 5), 70},
        {"fewer than fifty", counters(1, 7), 7},
    };
    using Reader = RecordsetPtr (OVdb::*)(std::int32_t);
    // A table with its counter column, one further column to fill in each row, and the gateway
    // method that exports it, held as a member pointer so that one loop serves all three.
    struct Export {
        const char* table;
        const char* counter;
        const char* key;
        Reader reader;
    } exports[] = {
        {"Billing", "bSynchID", "bOpen", &OVdb::BillsForSynchronization},
        {"CustomerAccountUpdates", "cauSynchID", "cauCustomer", &OVdb::CAUpdatesForSynchronization},
        {"Customers", "cSynchID", "cID", &OVdb::CustomerForSynchronization},
    };
    for (const Export& e : exports) {
        for (const Shape& s : shapes) {
            // Empties the table before each shape; rows of the previous one would otherwise add to
            // the batch.
            db->cnn->executeScript(u"DELETE FROM %1"_s.arg(QLatin1String(e.table)));
            int n = 0;
            for (int counter : s.counters) {
                // bOpen 0 on bills, a unique id on customers, a name on movements
                const Variant other = QString::fromLatin1(e.key) == u"bOpen"_s ? Variant(0)
                                                                                : Variant(u"c%1"_s.arg(++n));
                insert(QString::fromLatin1(e.table),
                       {{QString::fromLatin1(e.counter), counter}, {QString::fromLatin1(e.key), other}});
            }
            // All the counters used are above 0, so starting from 0 leaves none of them out.
            auto batch = ((*db).*e.reader)(0);
            EXPECT_EQ(std::size_t(batch->recordCount()), s.rows) << e.table << ": " << s.name;
            const auto got = column(batch, QString::fromLatin1(e.counter));
            EXPECT_TRUE(std::is_sorted(got.begin(), got.end())) << e.table << ": " << s.name;
        }
    }
}

// The open bill has the lower counter, 5, so it would come first if bOpen were ignored.
TEST_F(SynchronizationStatements, OpenBillsAndCustomersWithoutCounterStayBehind)
{
    insert(u"Billing"_s, {{u"bSynchID"_s, 5}, {u"bOpen"_s, -1}});
    insert(u"Billing"_s, {{u"bSynchID"_s, 6}, {u"bOpen"_s, 0}});
    insert(u"Customers"_s, {{u"cID"_s, u"ann"_s}, {u"cSynchID"_s, Variant::null()}});
    insert(u"Customers"_s, {{u"cID"_s, u"bob"_s}, {u"cSynchID"_s, 2}});

    EXPECT_EQ(column(db->BillsForSynchronization(0), u"bSynchID"_s), std::vector<int>{6});
    // The start lies far below any counter used, so ann is left out for her Null counter and not
    // for a number that is too small.
    auto customers = db->CustomerForSynchronization(-100);
    ASSERT_EQ(customers->recordCount(), 1);
    EXPECT_EQ(customers->value(u"cID"_s), Variant(u"bob"_s));
}

TEST_F(SynchronizationStatements, NextSuiteGuestNumber)
{
    // For suite 101 only the endings 1, 2, 9 and 10 count, giving 11; compared as text, 9 would
    // win and give 10. Endings that are empty, not purely digits or too large for 32 bits are
    // passed over. AxB_90 and 505_80 would lead to 91 and 81 if the suite's '_' or '%' acted as a
    // wildcard.
    for (const char* id : {"101_1", "101_2", "101_9", "101_10", "X101_50", "1011_70", "101_abc", "101_",
                           "101_3b", "101_99999999999", "A_B_5", "AxB_90", "50%_3", "505_80", "o'neil_4",
                           "Suite_7"})
        insert(u"Customers"_s, {{u"cID"_s, QString::fromLatin1(id)}});
    struct Case {
        const char* suite;
        std::int32_t next;
    } cases[] = {
        {"101", 11},     // numbers compared as numbers; ids that merely contain the suite do not count
        {"102", 1},      // no guest yet
        {"A_B", 6},      // the underscore of the suite id is literal
        {"50%", 4},      // and so is a percent sign
        {"o'neil", 5},   // and an apostrophe
        {"SUITE", 8},    // suite ids match without regard to case
        {"", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db->QLTLastSuiteCustomer(QString::fromLatin1(c.suite)), c.next) << c.suite;
}

// Adds seeding of suite billing records, where posted is -1 for a record already passed on and 0
// for one still waiting.
class SuiteRecords : public SynchronizationStatements {
protected:
    void addRecord(AutomationDate time, int posted, const QString& customer = u"ann"_s, int serviceType = 1,
                   int day = 0)
    {
        insert(u"QLTBilling"_s, {{u"qltTime"_s, time}, {u"qltPosted"_s, posted}, {u"qltCustomer"_s, customer},
                                 {u"qltServiceType"_s, serviceType}, {u"QLTDayID"_s, day}});
    }
};

// The expected lists name records by ID, which follows the order of adding from 1 on the fresh
// table; the numbers beside the calls are those IDs. Moving a call changes them.
TEST_F(SuiteRecords, UnpostedRecordsComeOldestFirstAtLeastOne)
{
    addRecord(at(2024, 5, 1, 12, 0), 0);  // 1
    addRecord(at(2024, 5, 1, 9, 0), -1);  // 2, posted
    addRecord(at(2024, 5, 1, 10, 0), 0);  // 3
    addRecord(at(2024, 5, 1, 11, 0), 0);  // 4
    addRecord(at(2024, 5, 1, 11, 0), 0);  // 5, tied with 4
    // By time the unposted records are 3 (10:00), 4 and 5 (both 11:00), then 1 (12:00). A limit of
    // 2 ends on a tie and so returns three rows, and limits below 1 act like 1.
    struct Case {
        std::int32_t limit;
        std::vector<int> ids;
    } cases[] = {
        {1, {3}}, {0, {3}}, {-5, {3}}, {2, {3, 4, 5}}, {3, {3, 4, 5}}, {4, {3, 4, 5, 1}}, {100, {3, 4, 5, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(column(db->QLTUnpostedBills(c.limit), u"ID"_s), c.ids) << c.limit;

    auto oldest = db->QLTUnpostedBills(1);
    const int tableColumns = db->QLTBills()->fieldCount();
    EXPECT_EQ(oldest->fieldCount(), tableColumns + 1) << "every column and qltTime once more";
    // Columns count from 0, so the index equal to the table's column count is the extra one at the
    // end.
    EXPECT_EQ(oldest->value(tableColumns), Variant(at(2024, 5, 1, 10, 0)));
    EXPECT_EQ(db->NumOfUnpostedBills(), 4);
}

TEST_F(SuiteRecords, CountOfUnpostedIsZeroOnAnEmptyTable)
{
    EXPECT_EQ(db->NumOfUnpostedBills(), 0);
    // A table that holds only posted records must count as 0 as well, not just an empty one.
    addRecord(at(2024, 5, 1, 9, 0), -1);
    EXPECT_EQ(db->NumOfUnpostedBills(), 0);
}

// Among ann's records of service type 1, day 123 is the newest and 8:00 its latest time. That
// record is neither the first nor the last added, so store order can't give the right answer by
// chance. Her record of day 124 is newer but has type 2.
TEST_F(SuiteRecords, LastComputerUseRecordIsNewestDayThenTime)
{
    addRecord(at(2024, 5, 1, 9, 0), 0, u"ann"_s, 1, 122);
    addRecord(at(2024, 5, 2, 8, 0), 0, u"ann"_s, 1, 123);
    addRecord(at(2024, 5, 2, 7, 0), 0, u"ann"_s, 1, 123);
    addRecord(at(2024, 5, 3, 7, 0), 0, u"ann"_s, 2, 124); // printing
    addRecord(at(2024, 5, 3, 7, 0), 0, u"bob"_s, 2, 124);

    auto last = db->QLTLastBill(u"ann"_s);
    ASSERT_EQ(last->recordCount(), 1);
    EXPECT_EQ(last->value(u"qltTime"_s), Variant(at(2024, 5, 2, 8, 0)));
    EXPECT_EQ(last->fieldCount(), 3);
    // Bob has only a record of type 2, so he has no last computer use at all.
    EXPECT_TRUE(OVdb::EmptyRecordset(db->QLTLastBill(u"bob"_s)));
}

TEST_F(SuiteRecords, AddedRecordReadsBackAsUnpostedAndIsMarkedThroughItsReader)
{
    auto records = db->QLTBills();
    ASSERT_TRUE(records->addNew());
    records->setValue(u"qltCustomer"_s, u"ann"_s);
    ASSERT_TRUE(records->update()) << records->lastError().toString().toStdString();
    // The new row's ID must be readable from the same recordset right after update(), without a
    // fresh query; the next step looks the record up by it.
    const Variant id = records->value(u"ID"_s);
    ASSERT_EQ(id.type(), Variant::Type::Long);

    auto record = db->QLTBill(id.asLong());
    ASSERT_EQ(record->recordCount(), 1);
    // qltPosted was never set, so this is the column's default, and it must read as false and not
    // as Null.
    EXPECT_EQ(record->value(u"qltPosted"_s), Variant(false));
    record->setValue(u"qltPosted"_s, true);
    ASSERT_TRUE(record->update()) << record->lastError().toString().toStdString();
    // Counts through a separate statement, which shows that the edit made in the reader reached
    // the table.
    EXPECT_EQ(db->NumOfUnpostedBills(), 0);
}

} // namespace
} // namespace ov::test
