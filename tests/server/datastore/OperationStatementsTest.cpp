// Shifts, server sessions, usage, options and stored pages.
#include "tests/support/StoreFixture.h"

#include "server/datastore/Recordset.h"

#include <functional>

#include <QDateTime>

namespace ov::test {
namespace {

// A stored date text as the recordset reads it.
Variant dateOf(const char* stored)
{
    // The recordset returns such columns as Date values, so the expected text is converted the
    // same way; comparing with the text itself would fail on type.
    return Variant(AutomationDate::fromDateTime(QDateTime::fromString(q(stored), q("yyyy-MM-dd HH:mm:ss"))));
}

using OperationStatementsTest = StoreFixture;

// Both closers fill a missing end time from the start time, then clear every
// open flag; rows that were complete keep their end time.
TEST_F(OperationStatementsTest, ClosingLeftoverShiftsAndSessionsFillsEndTimesAndClearsFlags)
{
    // Describes one table and the member that closes its leftovers, so the same four rows can be
    // run against both.
    struct Closer {
        const char* table;
        const char* from;
        const char* to;
        const char* open;
        // Returns void because ASSERT_TRUE inside a lambda needs that. A failure there leaves only
        // the lambda, and the checks after the call still run.
        std::function<void(OVdb&)> close;
    };
    const Closer closers[] = {
        {"Shifts", "sFrom", "sTo", "sOpen", [](OVdb& db) { ASSERT_TRUE(db.CloseAllOpenShifts()); }},
        {"ServerSessions", "ssFrom", "ssTo", "ssOpen", [](OVdb& db) { db.CloseAllOpenSessions(); }},
    };
    struct Row {
        const char* from;
        const char* to; // null: no end time
        int open;
        const char* expectedTo;
    };
    // The four combinations of a missing or present end time with an open or closed flag. The
    // third row is already closed, yet its missing end must be filled from its start too.
    const Row rows[] = {
        {"2024-03-01 08:00:00", nullptr, -1, "2024-03-01 08:00:00"},
        {"2024-03-01 09:00:00", "2024-03-01 10:00:00", -1, "2024-03-01 10:00:00"},
        {"2024-03-01 11:00:00", nullptr, 0, "2024-03-01 11:00:00"},
        {"2024-03-01 12:00:00", "2024-03-01 13:00:00", 0, "2024-03-01 13:00:00"},
    };
    for (const Closer& c : closers) {
        // Adds the table's name to failures in this pass, as both passes share the same lines.
        SCOPED_TRACE(c.table);
        // Table and column names cannot be bound as parameters, so they are placed in the text,
        // while the values are bound.
        for (const Row& r : rows)
            exec(q("INSERT INTO %1 (%2, %3, %4) VALUES (:f, :t, :o)").arg(q(c.table), q(c.from), q(c.to), q(c.open)),
                 {{q("f"), ParameterType::Text, q(r.from)},
                  {q("t"), ParameterType::Text, r.to ? Variant(q(r.to)) : Variant::null()},
                  {q("o"), ParameterType::Integer, std::int16_t(r.open)}});
        c.close(*db);
        auto rs = read(q("SELECT %1, %2 FROM %3 ORDER BY rowid").arg(q(c.to), q(c.open), q(c.table)));
        // Fatal on a mismatch, since the loop below steps through the recordset and the array
        // together.
        ASSERT_EQ(rs->recordCount(), static_cast<int>(std::size(rows)));
        for (const Row& r : rows) {
            EXPECT_EQ(rs->value(0), dateOf(r.expectedTo));
            EXPECT_EQ(rs->value(1), Variant(false));
            rs->moveNext();
        }
    }
}

TEST_F(OperationStatementsTest, ShiftsComeInIdOrderSoThatTheLastIsTheNewest)
{
    // Inserted with the higher id first, so that insertion order and id order differ and only real
    // sorting passes.
    exec(q("INSERT INTO Shifts (sID, sEmploy) VALUES (5, 'late')"));
    exec(q("INSERT INTO Shifts (sID, sEmploy) VALUES (2, 'early')"));
    auto rs = db->Shifts();
    ASSERT_EQ(rs->recordCount(), 2);
    EXPECT_EQ(rs->value(q("sID")), Variant(std::int32_t{2}));
    rs->moveLast();
    EXPECT_EQ(rs->value(q("sEmploy")), Variant(q("late")));

    // A new shift is added through it and its id is known at once.
    rs->addNew();
    rs->setValue(q("sEmploy"), q("next"));
    ASSERT_TRUE(rs->update()) << rs->lastError().toString().toStdString();
    // The highest id was 5, so the added shift gets 6, readable without a new query.
    EXPECT_EQ(rs->value(q("sID")), Variant(std::int32_t{6}));
    // The test never sets sOpen; the store's default makes the shift open.
    EXPECT_EQ(db->ActiveShift(6)->value(q("sOpen")), Variant(true)); // a new shift is open
}

TEST_F(OperationStatementsTest, SingleRowReadersFindTheirRowOrNone)
{
    exec(q("INSERT INTO Employees (empID, Password) VALUES ('ann', 'Secret')"));
    // Pairs a reader with the number of rows it must find; the lambdas fix the arguments, which
    // differ in type between the members.
    struct Case {
        std::function<RecordsetPtr(OVdb&)> reader;
        int rows;
    };
    const Case cases[] = {
        {[](OVdb& db) { return db.Employee(q("ann")); }, 1},
        {[](OVdb& db) { return db.Employee(q("ANN")); }, 1}, // ids ignore case
        {[](OVdb& db) { return db.Employee(q("bob")); }, 0},
        {[](OVdb& db) { return db.Employee(QString()); }, 0},
        {[](OVdb& db) { return db.ActiveShift(99); }, 0},
        {[](OVdb& db) { return db.getOption(q("NoSuchOption")); }, 0},
    };
    for (const Case& c : cases) {
        auto rs = c.reader(*db);
        // Finding nothing still gives an open recordset. A closed one would mean that the
        // statement failed, which EmptyRecordset alone would not show.
        ASSERT_TRUE(rs->isOpen());
        EXPECT_EQ(rs->recordCount(), c.rows);
        EXPECT_EQ(OVdb::EmptyRecordset(rs), c.rows == 0);
    }
}

TEST_F(OperationStatementsTest, ServerSessionsOpenAndCloseWithTheEnginesClock)
{
    EXPECT_EQ(db->CloseServerSession(), 0); // nothing open: nothing changes
    EXPECT_EQ(read(q("SELECT * FROM ServerSessions"))->recordCount(), 0);

    // A finished run on shift 1 with an end long past, so that a closer overwriting existing end
    // times would be noticed.
    exec(q("INSERT INTO ServerSessions (ssShiftID, ssOpen, ssFrom, ssTo) VALUES (1, 0, '2024-01-01 08:00:00',"
           " '2024-01-01 09:00:00')"));
    ASSERT_TRUE(db->AddNewServerSession(1, q("ann")));
    ASSERT_TRUE(db->AddNewServerSession(2, q("bob")));

    auto open = db->ActiveSession(2);
    ASSERT_EQ(open->recordCount(), 1);
    // Two runs are open at this point, and the shift number must pick out the one of shift 2.
    EXPECT_EQ(open->value(q("ssEmployee")), Variant(q("bob")));
    EXPECT_EQ(open->value(q("ssFrom")).type(), Variant::Type::Date); // the store stamps the start
    // A run has no end until it is closed, and that missing value is what CloseServerSession fills
    // in.
    EXPECT_TRUE(open->value(q("ssTo")).isNull());

    // The minute timer writes through the reader.
    ASSERT_TRUE(open->setValue(q("ssDuration"), std::int32_t{1}));
    ASSERT_TRUE(open->update());

    // The open runs belong to shifts 1 and 2, and the member takes no shift number, so one call
    // has to close both.
    ASSERT_TRUE(db->CloseServerSession()); // every open run, of whatever shift
    auto all = read(q("SELECT ssOpen, ssTo FROM ServerSessions ORDER BY rowid"));
    ASSERT_EQ(all->recordCount(), 3);
    EXPECT_EQ(all->value(1), dateOf("2024-01-01 09:00:00")); // a closed run keeps its end
    // The recordset advances in the loop header, in step with i, over the old run and the two just
    // closed.
    for (int i = 0; i < 3; ++i, all->moveNext()) {
        EXPECT_EQ(all->value(0), Variant(false));
        EXPECT_EQ(all->value(1).type(), Variant::Type::Date);
    }
    EXPECT_TRUE(OVdb::EmptyRecordset(db->ActiveSession(2)));
}

TEST_F(OperationStatementsTest, UsageAndOptionRowsAreAddedAndChangedThroughTheirReaders)
{
    auto usage = db->Usage(3, q("pc1"));
    // Nothing is stored for this shift and workstation yet, but the empty reader is still usable
    // for adding the row.
    ASSERT_TRUE(OVdb::EmptyRecordset(usage));
    usage->addNew();
    // These two columns are the ones Usage selects on, so both must be set for the new row to be
    // found again.
    usage->setValue(q("shiftID"), std::int32_t{3});
    usage->setValue(q("wsName"), q("pc1"));
    ASSERT_TRUE(usage->update()) << usage->lastError().toString().toStdString();
    // BillingTime was never set and reads 0 rather than null, so counting can start from it. The
    // workstation is found in another case as well.
    EXPECT_EQ(db->Usage(3, q("PC1"))->value(q("BillingTime")), Variant(std::int32_t{0}));
    // The same workstation on another shift is a separate row, which does not exist yet.
    EXPECT_TRUE(OVdb::EmptyRecordset(db->Usage(4, q("pc1"))));

    auto option = db->getOption(q("LocalSiteID"));
    option->addNew();
    option->setValue(q("oOptionName"), q("LocalSiteID"));
    option->setValue(q("oOPtion"), q("7"));
    ASSERT_TRUE(option->update());
    // A fresh reader, asked in lower case, finds the row just added, and the change is made
    // through it.
    auto again = db->getOption(q("localsiteid"));
    ASSERT_TRUE(again->setValue(q("oOPtion"), q("8")));
    ASSERT_TRUE(again->update());
    // Read again through a third recordset, so the value comes from the store and not from the one
    // that was edited.
    EXPECT_EQ(db->getOption(q("LocalSiteID"))->value(q("oOPtion")), Variant(q("8")));
}

TEST_F(OperationStatementsTest, StoredPagesAreReadThroughThePagesConnectionOnlyWhenItIsOpen)
{
    exec(q("INSERT INTO htmlPages (hpName, hpContent) VALUES ('index', 'main file')"));
    // The pages connection starts closed, so the reads that follow are answered from the main
    // database.
    ASSERT_FALSE(db->cnhtm->isOpen());
    EXPECT_EQ(db->htmlPage(q("index"))->value(q("hpContent")), Variant(q("main file")));
    EXPECT_EQ(db->htmlPages()->recordCount(), 1);

    // A database opened this way already has its htmlPages table, so the insert below needs no
    // setup.
    const Expected<OVdbPtr> opened = OVdb::openDatabase(folder.file(q("pages.mdb")));
    ASSERT_TRUE(opened) << opened.error().toString().toStdString();
    const OVdbPtr& pagesFile = *opened;
    ASSERT_TRUE(pagesFile->cnn->executeScript(q("INSERT INTO htmlPages (hpName, hpContent) VALUES ('index', 'pages file')")));
    ASSERT_TRUE(db->cnhtm->open(folder.file(q("pages.mdb"))));
    // Both files hold a page named index with different content, so the text shows which
    // connection answered. Once cnhtm is open it takes over from the main database.
    EXPECT_EQ(db->htmlPage(q("index"))->value(q("hpContent")), Variant(q("pages file")));
}

} // namespace
} // namespace ov::test
