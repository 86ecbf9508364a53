/*
 * Exercises recordsets against an SQLite database: moving through rows, adding, editing and
 * deleting them, and how reads, writes and errors come back to C++ callers and to late-bound ones.
 * A typical test seeds rows through exec or addCustomers, opens a recordset with read, acts on it,
 * and then opens a second recordset to see what really reached the table. Rows are fetched at the
 * first read and not at the open, so several tests force that fetch before they change the data
 * underneath. Money is stored as a whole number of ten-thousandths, so 90000 in the table reads as
 * 9. Other writers are played by a second connection from otherConnection.
 */
#include "tests/support/StoreFixture.h"

#include "server/datastore/CountedResource.h"
#include "server/datastore/Field.h"
#include "server/datastore/ReaderRows.h"
#include "server/datastore/Schema.h"

#include <sqlite3.h>

#include <functional>
#include <utility>
#include <vector>

namespace ov::test {
namespace {

// Adds helpers around the Customers table to the fixture. Its text key cID makes row order and
// identity easy to state in the expectations.
class RecordsetTest : public StoreFixture {
protected:
    // Inserts one row per id with cCredit set to 0, so that tests can compare an untouched credit
    // with Currency(). The remaining columns take their defaults; cNote, for one, reads as null.
    void addCustomers(std::initializer_list<const char*> ids)
    {
        for (const char* id : ids)
            exec(q("INSERT INTO Customers (cID, cCredit) VALUES (:pID, 0)"), {{q("pID"), ParameterType::Text, q(id)}});
    }

    // Orders by cID, so that the first, next and last rows are known whatever order the ids were
    // inserted in.
    RecordsetPtr customers() { return read(q("SELECT * FROM Customers ORDER BY cID")); }

    // Opens a new recordset at every call, so the answer shows the table as it is now and not the
    // rows or pending changes held by the recordset under test.
    QStringList idsInTable()
    {
        QStringList ids;
        for (auto rs = customers(); !rs->eof(); rs->moveNext())
            ids << rs->value(q("cID")).asString();
        return ids;
    }
};

TEST_F(RecordsetTest, NavigatesFromTheFirstRowToEofAndBack)
{
    addCustomers({"a", "b", "c"});
    auto rs = customers();
    EXPECT_FALSE(rs->bof());
    EXPECT_EQ(rs->value(q("cID")), Variant(q("a")));
    EXPECT_EQ(rs->recordCount(), 3);
    ASSERT_TRUE(rs->moveLast());
    // The name is spelt CID here and cid further down: column names are matched without regard to
    // case.
    EXPECT_EQ(rs->value(q("CID")), Variant(q("c")));
    // Stepping off the last row succeeds and lands on EOF. Only the next step, from EOF, fails
    // with NoCurrentRecord, which is what lets the usual loop run moveNext after its last row
    // without an error.
    ASSERT_TRUE(rs->moveNext());
    EXPECT_TRUE(rs->eof());
    EXPECT_FALSE(rs->moveNext());
    EXPECT_EQ(rs->lastError().code, StoreErrors::NoCurrentRecord);
    EXPECT_TRUE(rs->value(q("cID")).isEmpty());
    // Going back from EOF lands on the last row and not on the one before it, because EOF is a
    // position of its own after c. BOF mirrors this: movePrevious from the first row succeeds and
    // sets bof.
    ASSERT_TRUE(rs->movePrevious());
    EXPECT_EQ(rs->value(q("cid")), Variant(q("c")));
    ASSERT_TRUE(rs->moveFirst());
    ASSERT_TRUE(rs->movePrevious());
    EXPECT_TRUE(rs->bof());
    EXPECT_FALSE(rs->eof());
}

// The rows a recordset fetches while a thread names its counted memory are
// counted there, their cells and their texts (a page is held to them), and
// given back when it closes or goes.
TEST_F(RecordsetTest, ItsRowsAreCountedInTheThreadsCountedMemoryUntilItCloses)
{
    // Long enough for the text to outweigh the cells: at two bytes a character each note takes
    // 20,000 bytes, so a count that missed the texts would fall far short of the bound checked
    // below.
    constexpr int NoteLength = 10000;
    addCustomers({"a", "b", "c"});
    exec(q("UPDATE Customers SET cNote = :pNote"), {{q("pNote"), ParameterType::Text, QString(NoteLength, u'n')}});
    auto counted = std::make_shared<CountedResource>();
    // Opened before the scope but not read yet, so its rows are still to be fetched. The scope
    // that is active at the fetch decides where they are counted, not the one active at the open.
    auto outside = customers();
    {
        const CountedResource::Scope scope(counted);
        auto gone = customers();
        ASSERT_EQ(gone->recordCount(), 3);
        // Dropping the last reference without calling close must give the memory back as well.
        gone.reset();
        EXPECT_EQ(counted->bytes(), 0u);

        auto rs = customers();
        ASSERT_EQ(rs->recordCount(), 3);
        // A lower bound for one row: a StoredValue for every column plus the characters of the
        // note. Bookkeeping may add to it, hence the comparison with at least three rows and not
        // with an exact size.
        const std::size_t row = std::size_t(rs->fieldCount()) * sizeof(StoredValue) + NoteLength * sizeof(QChar);
        EXPECT_GE(counted->bytes(), 3 * row);
        const std::size_t three = counted->bytes();
        ASSERT_EQ(outside->recordCount(), 3) << "fetched under the scope, opened before it";
        EXPECT_GT(counted->bytes(), three);
        // Both recordsets fetched under the scope, so both have to close before the count can
        // return to zero.
        outside->close();
        rs->close();
        EXPECT_EQ(counted->bytes(), 0u);
    }
    auto after = customers();
    ASSERT_EQ(after->recordCount(), 3);
    EXPECT_EQ(counted->bytes(), 0u) << "a recordset fetched outside the scope is not counted";
}

TEST_F(RecordsetTest, AnEmptyResultIsOpenWithEofAndBofTogether)
{
    auto rs = read(q("SELECT * FROM Customers WHERE cID = :pID"), {{q("pID"), ParameterType::Text, q("nobody")}});
    // No rows is not a failure: the recordset is open, with eof and bof both true, unlike one
    // whose statement failed.
    ASSERT_TRUE(rs->isOpen());
    EXPECT_TRUE(rs->eof());
    EXPECT_TRUE(rs->bof());
    EXPECT_EQ(rs->recordCount(), 0);
    EXPECT_FALSE(rs->moveFirst());
    EXPECT_TRUE(OVdb::EmptyRecordset(rs));
}

TEST_F(RecordsetTest, AFailedReaderIsSafeToUseAndReadsAsEmpty)
{
    // Three ways to fail at the open: an unknown table, an unknown column and a parameter without
    // a value. Each gives a recordset object and not a null pointer, so callers may go on using
    // it: its reads are empty and its moves and writes return false.
    const char* failing[] = {
        "SELECT * FROM NoSuchTable",
        "SELECT nosuchcolumn FROM Billing",
        "SELECT * FROM Billing WHERE bID = :pID", // no value given
    };
    for (const char* sql : failing) {
        SCOPED_TRACE(sql);
        auto rs = read(q(sql));
        EXPECT_FALSE(rs->isOpen());
        EXPECT_TRUE(rs->lastError().isSet());
        EXPECT_TRUE(rs->eof());
        EXPECT_TRUE(rs->bof());
        EXPECT_EQ(rs->recordCount(), 0);
        EXPECT_EQ(rs->fieldCount(), 0);
        EXPECT_TRUE(rs->value(q("bID")).isEmpty());
        EXPECT_FALSE(rs->moveNext());
        EXPECT_FALSE(rs->addNew());
        EXPECT_FALSE(rs->update());
        EXPECT_FALSE(rs->deleteCurrent());
        EXPECT_TRUE(OVdb::EmptyRecordset(rs));
    }
    // A null recordset counts as empty too, so callers need no check of their own before asking.
    EXPECT_TRUE(OVdb::EmptyRecordset(nullptr));

    // A closed connection fails the same way.
    db->cnn->close();
    auto rs = read(q("SELECT * FROM Billing"));
    EXPECT_FALSE(rs->isOpen());
    EXPECT_EQ(rs->lastError().code, StoreErrors::ObjectClosed);
    EXPECT_TRUE(OVdb::EmptyRecordset(rs));
}

// A recordset of a connection closed and opened again is closed, even when
// the new opening is given the address of the one before (asked many times:
// the system hands a freed address out again often).
TEST_F(RecordsetTest, ARecordsetOfAConnectionOpenedAgainReadsAsClosed)
{
    addCustomers({"a", "b"});
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        auto rs = customers();
        // The count forces the fetch, so the moves below are refused even though the rows had been
        // read before the connection closed. It also shows that a and b are still in the file
        // after each reopening.
        ASSERT_EQ(rs->recordCount(), 2);
        db->cnn->close();
        ASSERT_TRUE(db->cnn->open(databaseFile()));
        EXPECT_FALSE(rs->moveFirst());
        EXPECT_EQ(rs->lastError().code, StoreErrors::ObjectClosed);
        EXPECT_FALSE(rs->moveNext());
        EXPECT_EQ(rs->lastError().code, StoreErrors::ObjectClosed);
    }
}

// A statement that compiles but fails while its rows are fetched, at the
// first row or a later one, never reads as the end of the rows: the
// connection's Execute fails with the engine's error, as at compiling, and a
// recordset's late-bound reads fail with it, again at every later read.
TEST_F(RecordsetTest, AStatementFailingAtAnyRowFailsItsReadsAndNeverReadsAsTheEnd)
{
    // Each statement compiles and fails only when run. The smallest 64-bit integer has no positive
    // counterpart for abs, and the SUM passes the largest one by 1. In the last case ORDER BY v
    // DESC puts 1 first, so abs succeeds on the first row and fails on the second.
    const struct {
        const char* sql;
        const char* text; // part of the engine's own message
    } failing[] = {
        {"SELECT json_extract('{bad', '$.a')", "JSON"},
        {"SELECT abs(-9223372036854775808)", "integer overflow"},
        {"SELECT SUM(v) FROM (SELECT 9223372036854775807 AS v UNION ALL SELECT 1)", "integer overflow"},
        {"SELECT abs(v) FROM (SELECT 1 AS v UNION ALL SELECT -9223372036854775808) ORDER BY v DESC",
         "integer overflow"}, // the second row
    };
    for (const auto& c : failing) {
        SCOPED_TRACE(c.sql);
        Arguments sql{Variant(q(c.sql))};
        // Execute reports the failure in its own result, while read below still hands back an open
        // recordset. The error kept here is the one that the recordset's reads must repeat, in
        // both code and description.
        const DispatchResult executed = db->cnn->invoke(q("Execute"), CallKind::Method, sql);
        ASSERT_FALSE(executed.ok());
        EXPECT_NE(executed.error().code, 0);
        EXPECT_TRUE(executed.error().description.contains(q(c.text), Qt::CaseInsensitive))
            << executed.error().description.toStdString();

        const RecordsetPtr rs = read(q(c.sql));
        ASSERT_TRUE(rs->isOpen()); // it compiled
        // EOF is asked twice to show that reporting the failure does not use it up. Were EOF to
        // answer true here, a page's loop would end quietly as if it had seen all the rows.
        for (const char* member : {"EOF", "BOF", "RecordCount", "EOF"}) {
            SCOPED_TRACE(member);
            const DispatchResult read = rs->get(q(member));
            ASSERT_FALSE(read.ok());
            EXPECT_EQ(read.error().code, executed.error().code);
            EXPECT_EQ(read.error().description, executed.error().description);
        }
        // Looking up the column still works, since the statement compiled; it is reading the
        // Field's Value that fails.
        EXPECT_FALSE(rs->get(q("Fields"), {Variant(std::int32_t(0))}).value().asObject()->get(q("Value")).ok());
        EXPECT_FALSE(rs->call(q("MoveNext")).ok());
        // Qualified to reach the function that takes a recordset. The unqualified rowsOf used with
        // SQL text gives the rows as a string.
        EXPECT_FALSE(ov::rowsOf(rs));
    }

    // A statement that fetches without failure still reads as it did.
    Arguments fine{Variant(q("SELECT abs(-5) AS v"))};
    const DispatchResult executed = db->cnn->invoke(q("Execute"), CallKind::Method, fine);
    ASSERT_TRUE(executed.ok());
    EXPECT_EQ(executed.value().asObject()->get(QString(), {Variant(q("v"))}).value(), Variant(std::int32_t(5)));
    EXPECT_EQ(executed.value().asObject()->get(q("EOF")).value(), Variant(false));
}

// A statement that fails at the open still gives a recordset (State 0), but
// a late-bound caller is told: its first read of EOF, BOF, RecordCount or a
// field, and its first move, fail with the statement's own number and text,
// over each way a page's statement fails. The server's own code still reads
// it as empty.
TEST_F(RecordsetTest, AFailedStatementThrowsItsOwnFailureAtTheFirstReadOrMove)
{
    // Makes the first case below a duplicate: dora is already there when the page's insert runs.
    exec(q("INSERT INTO Employees (empID, Password) VALUES ('dora', 'd')"));
    auto pageDb = std::make_shared<OVdb>();
    pageDb->cnn = otherConnection();
    pageDb->cnn->confineToPage();
    // The recursive query in the second case has no end condition, so its insert could never
    // finish by itself and has to be stopped.
    const struct {
        const char* kind;
        const char* sql;
        int code; // -1: a constraint's code of the engine
    } failing[] = {
        {"duplicate key", "INSERT INTO Employees (empID, Password) VALUES ('dora', 'x')", -1},
        {"too long a change", "INSERT INTO EventLog (elEvent) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                              "SELECT i + 1 FROM n) SELECT 'endless' FROM n",
         StoreErrors::ChangeTookTooLong},
        {"transaction", "BEGIN", StoreErrors::TransactionRefused},
        {"pragma", "PRAGMA journal_mode = DELETE", StoreErrors::PragmaRefused},
        {"trigger", "CREATE TRIGGER t AFTER INSERT ON Billing BEGIN SELECT 1; END", StoreErrors::TriggerRefused},
        {"misspelt", "SELEKT * FROM Billing", SQLITE_ERROR},
    };
    // The calls run in the order written, on one and the same recordset. Only the first EOF is
    // therefore the very first read; the later entries and the closing EOF show that the failure
    // stays in force after it has been reported.
    const auto readsAndMoves = [](const DispatchPtr& rs) {
        return std::vector<std::pair<const char*, DispatchResult>>{
            {"EOF", rs->get(q("EOF"))},
            {"BOF", rs->get(q("BOF"))},
            {"RecordCount", rs->get(q("RecordCount"))},
            {"rs(name)", rs->get(QString(), {Variant(q("empID"))})},
            {"Collect", rs->get(q("Collect"), {Variant(std::int32_t(0))})},
            {"Fields(name)", rs->get(q("Fields"), {Variant(q("empID"))})},
            {"MoveNext", rs->call(q("MoveNext"))},
            {"MoveFirst", rs->call(q("MoveFirst"))},
            {"MovePrevious", rs->call(q("MovePrevious"))},
            {"MoveLast", rs->call(q("MoveLast"))},
            {"EOF again", rs->get(q("EOF"))},
        };
    };
    for (const auto& c : failing) {
        SCOPED_TRACE(c.kind);
        Arguments text{Variant(q(c.sql))};
        const DispatchResult cmd = pageDb->invoke(q("CreateCommand"), CallKind::Method, text);
        ASSERT_TRUE(cmd.ok());
        Arguments withCommand{cmd.value()};
        const DispatchResult opened = pageDb->invoke(q("CreateRecordset"), CallKind::Method, withCommand);
        ASSERT_TRUE(opened.ok()); // handed back in every case
        const DispatchPtr rs = opened.value().asObject();
        const Failure& why = std::dynamic_pointer_cast<Recordset>(rs)->statementError();
        // SQLite's extended codes keep the primary code in the low byte. A primary key violation
        // is 1555, and 1555 & 0xff gives 19, which is SQLITE_CONSTRAINT; the mask accepts
        // whichever kind of constraint was broken.
        if (c.code < 0)
            EXPECT_EQ(why.code & 0xff, SQLITE_CONSTRAINT) << why.toString().toStdString();
        else
            EXPECT_EQ(why.code, c.code) << why.toString().toStdString();
        EXPECT_FALSE(why.description.isEmpty());
        // State 0 is how a late-bound caller can see that the recordset is not open without
        // running into the error.
        EXPECT_EQ(rs->get(q("State")).value(), Variant(std::int32_t(0)));
        for (const auto& [member, result] : readsAndMoves(rs)) {
            SCOPED_TRACE(member);
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error().code, why.code);
            EXPECT_EQ(result.error().description, why.description);
        }
        // The server's own code reads it as before: empty, its failure kept.
        const auto own = std::dynamic_pointer_cast<Recordset>(rs);
        EXPECT_TRUE(own->eof());
        EXPECT_EQ(own->recordCount(), 0);
        EXPECT_FALSE(ov::rowsOf(own));
    }
    // None of the failed changes left a trace: dora keeps her first password, and the endless
    // insert left no row behind, although it had been running until it was stopped.
    EXPECT_EQ(rowsOf(q("SELECT Password FROM Employees WHERE empID = 'dora'")), "d");
    EXPECT_EQ(rowsOf(q("SELECT count(*) FROM EventLog WHERE elEvent = 'endless'")), "0");

    // A recordset that opened reads as it did; one closed by its page reads as closed.
    const RecordsetPtr fine = read(q("SELECT empID FROM Employees WHERE empID = 'nobody'"));
    EXPECT_EQ(fine->get(q("EOF")).value(), Variant(true));
    // The same read of EOF first fails and then answers true after Close: closing ends the
    // reporting of the statement's failure.
    const RecordsetPtr failed = read(q("SELEKT 1"));
    ASSERT_FALSE(failed->get(q("EOF")).ok());
    ASSERT_TRUE(failed->call(q("Close")).ok());
    EXPECT_EQ(failed->get(q("EOF")).value(), Variant(true));
}

// A recordset hands out its one Fields and one Field per column again; each
// reads, at every row, what the recordset itself and a Field made anew read.
TEST_F(RecordsetTest, ItsFieldsAreHandedOutAgainAndReadAsNewOnesWould)
{
    addCustomers({"a", "b", "c"});
    // Only b gets a note, so a Field that held on to the value of the first row would give itself
    // away at the second.
    exec(q("UPDATE Customers SET cNote = 'note' WHERE cID = 'b'"));
    const RecordsetPtr rs = customers();
    const DispatchPtr fields = rs->get(q("Fields")).value().asObject();
    ASSERT_TRUE(fields);
    EXPECT_EQ(rs->get(q("Fields")).value().asObject(), fields);
    int rows = 0;
    // The collection was taken once, on the first row, and is used on every row: Field objects
    // follow the recordset's current row instead of keeping a value.
    for (; !rs->eof(); rs->moveNext(), ++rows) {
        for (int i = 0; i < rs->fieldCount(); ++i) {
            SCOPED_TRACE(rs->fieldName(i).toStdString());
            const DispatchPtr byIndex = fields->get(q("Item"), {Variant(std::int32_t(i))}).value().asObject();
            // Asked for by its name in upper case, the column must give the very same object as by
            // index, not merely an equal one.
            const DispatchPtr byName = rs->get(q("Fields"), {Variant(rs->fieldName(i).toUpper())}).value().asObject();
            ASSERT_TRUE(byIndex);
            EXPECT_EQ(byName, byIndex);
            Field fresh(rs, i);
            EXPECT_EQ(byIndex->get(q("Value")).value(), rs->value(i));
            EXPECT_EQ(byIndex->get(q("Value")).value(), fresh.value());
        }
    }
    EXPECT_EQ(rows, 3);
    // Indexes start at 0, so fieldCount itself is the first one out of range.
    EXPECT_FALSE(fields->get(q("Item"), {Variant(std::int32_t(rs->fieldCount()))}).ok());
    EXPECT_FALSE(fields->get(q("Item"), {Variant(q("NoSuchField"))}).ok());
}

TEST_F(RecordsetTest, ATextKeyIsFoundInAnyCaseAndASecondKeyDifferingOnlyInCaseIsRefused)
{
    addCustomers({"Ann"});
    // Finds Ann by aNN, and the value comes back as it was stored, not as it was asked for.
    auto found = read(q("SELECT * FROM Customers WHERE cID = :pID"), {{q("pID"), ParameterType::Text, q("aNN")}});
    ASSERT_EQ(found->recordCount(), 1);
    EXPECT_EQ(found->value(q("cID")), Variant(q("Ann")));

    auto rs = customers();
    ASSERT_TRUE(rs->addNew());
    ASSERT_TRUE(rs->setValue(q("cID"), q("ANN")));
    EXPECT_FALSE(rs->update());
    EXPECT_EQ(rs->lastError().code & 0xff, 19); // a constraint failure of the engine
    // A failed update keeps the pending row, so the caller can correct the value and try again, or
    // drop it with cancelUpdate as here.
    EXPECT_EQ(rs->editMode(), Recordset::EditMode::Adding);
    EXPECT_TRUE(rs->cancelUpdate());
    EXPECT_EQ(idsInTable(), QStringList({q("Ann")}));
}

TEST_F(RecordsetTest, AddNewWritesAtOnceAndTheNewAutonumberIsReadableWithoutReloading)
{
    struct Case { const char* reader; const char* key; const char* column; Variant value; };
    // The readers differ in what they hold before the add: the first can match no existing row at
    // all, since it asks for bID 0, and must still show the added one.
    const Case cases[] = {
        {"SELECT * FROM Bills WHERE bID = 0", "bID", "bCustomer", Variant(q("ann"))},
        {"SELECT * FROM OpenBills", "bID", "bCustomer", Variant(q("bob"))},
        {"SELECT * FROM Shifts ORDER BY sID", "sID", "sEmploy", Variant(q("emp"))},
        {"SELECT * FROM QLTBilling", "ID", "qltCustomer", Variant(q("guest"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reader);
        auto rs = read(q(c.reader));
        ASSERT_TRUE(rs->addNew());
        ASSERT_TRUE(rs->setValue(q(c.column), c.value));
        ASSERT_TRUE(rs->update()) << rs->lastError().toString().toStdString();
        // The key is read from the row just added, without opening the recordset again. It has to
        // be positive, which rules out a missing or zero key.
        const auto id = toLong(rs->value(q(c.key)));
        ASSERT_TRUE(id && *id > 0);
        EXPECT_FALSE(rs->eof());
        EXPECT_EQ(rs->value(q(c.column)), c.value);
    }
    // Through the stored query the row lands in its base table.
    auto billing = read(q("SELECT bCustomer FROM Billing ORDER BY bID"));
    // The adds through Bills and through OpenBills both ended up in Billing, hence two rows. Ann's
    // came first and has the lower bID.
    ASSERT_EQ(billing->recordCount(), 2);
    EXPECT_EQ(billing->value(0), Variant(q("ann")));
}

TEST_F(RecordsetTest, ANewRowReadsItsDefaults)
{
    auto shifts = read(q("SELECT * FROM Shifts"));
    // Nothing is set between addNew and update, so every value read afterwards comes from the
    // table's defaults.
    ASSERT_TRUE(shifts->addNew());
    ASSERT_TRUE(shifts->update());
    EXPECT_EQ(shifts->value(q("sOpen")), Variant(true));
    EXPECT_EQ(shifts->value(q("sTotalTime")), Variant(std::int32_t{0}));

    auto suite = read(q("SELECT * FROM QLTBilling"));
    ASSERT_TRUE(suite->addNew());
    ASSERT_TRUE(suite->update());
    EXPECT_EQ(suite->value(q("qltPosted")), Variant(false));

    auto bills = read(q("SELECT * FROM Bills"));
    ASSERT_TRUE(bills->addNew());
    ASSERT_TRUE(bills->setValue(q("bIsLoyaltyBill"), true));
    ASSERT_TRUE(bills->update());
    // These columns read as Currency even at zero, while bLPPayment below is a plain
    // floating-point number. The kinds have to match, not only the amounts.
    for (const char* money : {"bAmount", "bUnroundedAmount", "bPayment", "bLPAmount", "bLPUnroundedAmount"})
        EXPECT_EQ(bills->value(q(money)), Variant(Currency())) << money;
    EXPECT_EQ(bills->value(q("bLPPayment")), Variant(0.0));
}

TEST_F(RecordsetTest, AReaderUsedToAddFetchesItsRowsOnlyWhenFirstRead)
{
    // Opened but not read: the row that the other connection writes next is therefore part of this
    // recordset's rows when they are fetched.
    auto rs = read(q("SELECT * FROM Customers ORDER BY cID"));
    // Written by someone else after the open, before the first read.
    auto other = otherConnection();
    ASSERT_TRUE(other->executeScript(q("INSERT INTO Customers (cID) VALUES ('early')")));

    ASSERT_TRUE(rs->addNew());
    ASSERT_TRUE(rs->setValue(q("cID"), q("mine")));
    ASSERT_TRUE(rs->update());
    EXPECT_EQ(rs->value(q("cID")), Variant(q("mine")));

    // The count brings in the rows now. The table holds early and mine, and mine is also the row
    // just added, so the two must be recognised as one: 2, not 3. The fetch also leaves the
    // current position on mine.
    EXPECT_EQ(rs->recordCount(), 2); // the added row is not counted twice
    EXPECT_EQ(rs->value(q("cID")), Variant(q("mine")));
    ASSERT_TRUE(rs->moveFirst());
    EXPECT_EQ(rs->value(q("cID")), Variant(q("early")));
}

// A statement that changes data runs when its recordset opens, whether or not
// anything reads it afterwards: through the gateway and a connection's execute
// alike. One that fails fails the open with the engine's error.
TEST_F(RecordsetTest, AStatementThatChangesDataRunsAtTheOpenAndItsFailureFailsIt)
{
    auto other = otherConnection();
    // The order matters: the update runs on the other connection after dora was inserted through
    // the gateway, and before erik exists.
    const struct {
        const char* name;
        std::function<RecordsetPtr()> open;
    } writes[] = {
        {"an insert opened through the gateway",
         [&] { return read(q("INSERT INTO Employees (empID, Password) VALUES ('dora', 'd')")); }},
        {"an update run on a connection", [&] { return other->execute(q("UPDATE Employees SET Password = 'e'")); }},
        {"an insert run on a connection",
         [&] { return other->execute(q("INSERT INTO Employees (empID, Password) VALUES ('erik', 'x')")); }},
    };
    for (const auto& w : writes) {
        // Only isOpen is asked; no row or count is read that could have set the statement going.
        const RecordsetPtr rs = w.open();
        EXPECT_TRUE(rs->isOpen()) << w.name << ": " << rs->lastError().toString().toStdString();
    }
    // dora went from d to e, so her insert had taken effect before the update ran, and erik keeps
    // x because he was added after it.
    EXPECT_EQ(rowsOf(q("SELECT empID, Password FROM Employees WHERE empID IN ('dora', 'erik') ORDER BY empID")),
              "dora,e;erik,x");

    // A duplicate key on purpose. The recordset comes back closed and reads as empty, and the
    // connection keeps the engine's error.
    const RecordsetPtr twice = other->execute(q("INSERT INTO Employees (empID, Password) VALUES ('dora', 'y')"));
    EXPECT_FALSE(twice->isOpen());
    EXPECT_EQ(other->lastError().code & 0xff, SQLITE_CONSTRAINT) << other->lastError().toString().toStdString();
    EXPECT_TRUE(twice->eof());
    EXPECT_EQ(rowsOf(q("SELECT Password FROM Employees WHERE empID = 'dora'")), "e");
}

TEST_F(RecordsetTest, EditAndUpdateWriteTheRowAndASecondEditBuildsOnTheFirst)
{
    addCustomers({"a", "b"});
    auto rs = customers();
    ASSERT_TRUE(rs->moveNext());
    // Setting a value starts the edit by itself; no separate call is needed beforehand.
    ASSERT_TRUE(rs->setValue(q("cCredit"), 5.5));
    ASSERT_TRUE(rs->update());
    // The second edit starts from the row as the first one left it. If the recordset still
    // compared with a credit of 0, it would take its own write of 5.5 for somebody else's and
    // refuse the update.
    ASSERT_TRUE(rs->setValue(q("cCREDIT"), 7));
    ASSERT_TRUE(rs->update()) << rs->lastError().toString().toStdString();

    auto check = read(q("SELECT cCredit FROM Customers WHERE cID = 'b'"));
    EXPECT_EQ(check->value(0), Variant(Currency::fromWhole(7)));
    EXPECT_EQ(read(q("SELECT cCredit FROM Customers WHERE cID = 'a'"))->value(0), Variant(Currency()));
}

TEST_F(RecordsetTest, CancelUpdateDropsPendingChangesAndMovingOffAnEditSavesIt)
{
    addCustomers({"a", "b"});
    auto rs = customers();
    ASSERT_TRUE(rs->setValue(q("cNote"), q("dropped")));
    // A pending value is readable at once, before anything is written; cancelUpdate brings back
    // the stored null.
    EXPECT_EQ(rs->value(q("cNote")), Variant(q("dropped")));
    ASSERT_TRUE(rs->cancelUpdate());
    EXPECT_EQ(rs->value(q("cNote")), Variant::null());

    ASSERT_TRUE(rs->addNew());
    ASSERT_TRUE(rs->setValue(q("cID"), q("never")));
    ASSERT_TRUE(rs->cancelUpdate());
    // Cancelling an add returns to the row that was current before addNew.
    EXPECT_EQ(rs->value(q("cID")), Variant(q("a")));

    ASSERT_TRUE(rs->setValue(q("cNote"), q("kept")));
    // Moving off an edited row writes it without a call to update. A caller who does not want the
    // change has to cancel before moving.
    ASSERT_TRUE(rs->moveNext());
    EXPECT_EQ(read(q("SELECT cNote FROM Customers WHERE cID = 'a'"))->value(0), Variant(q("kept")));
    EXPECT_EQ(idsInTable(), QStringList({q("a"), q("b")}));
}

TEST_F(RecordsetTest, DeleteRemovesTheRowAndTheUsualLoopDeletesThemAll)
{
    addCustomers({"a", "b", "c", "d"});
    auto one = read(q("SELECT * FROM Customers WHERE cID = 'b'"));
    ASSERT_TRUE(one->deleteCurrent());
    EXPECT_TRUE(one->value(q("cID")).isEmpty()); // current but unreadable until the next move
    EXPECT_EQ(idsInTable(), QStringList({q("a"), q("c"), q("d")}));

    auto rs = customers();
    while (!rs->eof()) {
        // Deleting does not move: the row stays current until moveNext, which then lands on the
        // following row without skipping one. With four rows the count goes 3, 2, 1, 0.
        ASSERT_TRUE(rs->deleteCurrent());
        // The recordset keeps its count of live rows as it goes: it holds to the table's.
        EXPECT_EQ(rs->recordCount(), idsInTable().size());
        ASSERT_TRUE(rs->moveNext());
    }
    EXPECT_EQ(rs->recordCount(), 0);
    EXPECT_TRUE(idsInTable().isEmpty());
}

TEST_F(RecordsetTest, AnUpdateOfARowChangedElsewhereSinceItWasReadFailsAndKeepsTheOtherWritersValues)
{
    struct Case { const char* otherWriter; Variant expectedCredit; int remainingRows; };
    // The other writer changes the same column, a different column, only the letter case of the
    // key, or removes the row altogether. The first expects 9 because 90000 is stored in
    // ten-thousandths; the next two leave the credit at 0, which shows that this recordset's 1 was
    // not written.
    const Case cases[] = {
        {"UPDATE Customers SET cCredit = 90000 WHERE cID = 'ann'", Variant(Currency::fromWhole(9)), 1},
        {"UPDATE Customers SET cNote = 'Other' WHERE cID = 'ann'", Variant(Currency()), 1},
        {"UPDATE Customers SET cID = 'ANN' WHERE cID = 'ann'", Variant(Currency()), 1}, // only the letter case
        {"DELETE FROM Customers WHERE cID = 'ann'", Variant(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.otherWriter);
        exec(q("DELETE FROM Customers"));
        addCustomers({"ann"});
        auto mine = read(q("SELECT * FROM Customers WHERE cID = 'ann'"));
        // More than a check: asking for eof fetches the row. Without it the row would be fetched
        // only after the other writer's change, and there would be no conflict to detect.
        ASSERT_FALSE(mine->eof());

        ASSERT_TRUE(otherConnection()->executeScript(q(c.otherWriter)));

        ASSERT_TRUE(mine->setValue(q("cCredit"), 1));
        EXPECT_FALSE(mine->update());
        EXPECT_EQ(mine->lastError().code, StoreErrors::RowChanged);
        auto now = read(q("SELECT * FROM Customers"));
        ASSERT_EQ(now->recordCount(), c.remainingRows);
        // After the delete there is no row left whose credit could be compared.
        if (c.remainingRows) {
            EXPECT_EQ(now->value(q("cCredit")), c.expectedCredit);
        }
        // Deleting is held to the same rule as updating: a row that changed or vanished elsewhere
        // is not removed on the strength of old values.
        EXPECT_FALSE(mine->deleteCurrent());
    }
}

TEST_F(RecordsetTest, RowsOfATableWithoutKeyAreFoundByWhatWasRead)
{
    exec(q("INSERT INTO ServerSessions (ssShiftID, ssOpen) VALUES (1, -1)"));
    exec(q("INSERT INTO ServerSessions (ssShiftID, ssOpen) VALUES (2, -1)"));
    // With no key to go by, the update has to find its row by the values read, and must leave the
    // other session alone.
    auto rs = read(q("SELECT * FROM ServerSessions WHERE ssShiftID = :pID AND ssOpen = -1"),
                   {{q("pID"), ParameterType::Long, 2}});
    ASSERT_EQ(rs->recordCount(), 1);
    ASSERT_TRUE(rs->setValue(q("ssDuration"), rs->value(q("ssDuration")).asLong() + 1));
    ASSERT_TRUE(rs->update()) << rs->lastError().toString().toStdString();
    // The first update took ssDuration from 0 to 1, so the second has to look for a row that holds
    // 1. Searching with the values of the first read would find nothing.
    ASSERT_TRUE(rs->setValue(q("ssDuration"), rs->value(q("ssDuration")).asLong() + 1));
    ASSERT_TRUE(rs->update());

    auto all = read(q("SELECT ssShiftID, ssDuration FROM ServerSessions ORDER BY ssShiftID"));
    // Session 1 still has 0, and only session 2 was counted up twice, to 2.
    EXPECT_EQ(all->value(1), Variant(std::int32_t{0}));
    ASSERT_TRUE(all->moveNext());
    EXPECT_EQ(all->value(1), Variant(std::int32_t{2}));
}

TEST_F(RecordsetTest, ComputedColumnsAndJoinedRowsCannotBeChanged)
{
    exec(q("INSERT INTO Billing (bCustomer) VALUES ('ann')"));
    auto bill = read(q("SELECT * FROM Bills"));
    // One computed column does not make the whole recordset read-only: other columns of Bills can
    // be written, as the tests that add bills do. Only this column is refused.
    EXPECT_FALSE(bill->setValue(q("bdServiceTypeQuantity"), 5));
    EXPECT_EQ(bill->lastError().code, StoreErrors::NotUpdatable);

    auto joined = read(q("SELECT bID, bdID FROM Billing JOIN BillingDetails ON bdBill = bID"));
    EXPECT_FALSE(joined->addNew());
    EXPECT_EQ(joined->lastError().code, StoreErrors::NotUpdatable);

    // A recordset from the connection's execute refuses changes even to a plain table, and with a
    // different code: NotAllowedInContext speaks of how it was opened, NotUpdatable of what was
    // selected.
    auto direct = db->cnn->execute(q("SELECT * FROM Billing"));
    ASSERT_TRUE(direct->isOpen());
    EXPECT_FALSE(direct->update()) << "refused with nothing to write as well";
    EXPECT_EQ(direct->lastError().code, StoreErrors::NotAllowedInContext);
    EXPECT_FALSE(direct->setValue(q("bCustomer"), q("bob")));
    EXPECT_EQ(direct->lastError().code, StoreErrors::NotAllowedInContext);
}

// A result column that no table column gives reads by the statement's words:
// named after a column of its tables, or one aggregate of one column.
TEST_F(RecordsetTest, ComputedColumnsReadInTheFormOfTheColumnTheyComeFrom)
{
    exec(q("INSERT INTO Billing (bCustomer, bAmount, bOpen, bTime) VALUES ('ann', 2, -1, '2024-03-01 10:00:00')"));
    exec(q("INSERT INTO Billing (bCustomer, bAmount, bOpen, bTime) VALUES ('bob', 3, 0, '2024-03-02 11:00:00')"));
    // The inserts stored raw amounts of 2 and 3, so the sum is 5 ten-thousandths and not 5 whole
    // units. Flags are stored as -1 and 0, which makes MIN(bOpen) true and MAX(bOpen) false. In
    // the second group the alias Total is no column's name and 7 comes from no table, so both read
    // as plain integers.
    const std::pair<const char*, Variant> cases[] = {
        {"SELECT SUM(bAmount) FROM Billing", Variant(Currency::fromRaw(5))},
        {"SELECT total(bAmount) FROM Billing", Variant(Currency::fromRaw(5))},
        {"SELECT AVG(bAmount) FROM Billing", Variant(Currency::fromRaw(2))}, // 2.5 half to even
        {"SELECT MAX(\"bAmount\") FROM Billing", Variant(Currency::fromRaw(3))},
        {"SELECT max(b.bTime) FROM Billing b", Variant(*AutomationDate::fromCivil(2024, 3, 2, 11))},
        {"SELECT MIN(DISTINCT bTime) FROM Billing", Variant(*AutomationDate::fromCivil(2024, 3, 1, 10))},
        {"SELECT MIN(bOpen) FROM Billing", Variant(true)},
        {"SELECT MAX(bOpen) FROM Billing", Variant(false)},
        {"SELECT SUM(bAmount) AS bAmount FROM Billing", Variant(Currency::fromRaw(5))},
        {"SELECT bAmount + 0 AS BAMOUNT FROM Billing WHERE bCustomer = 'bob'", Variant(Currency::fromRaw(3))},
        {"SELECT (SELECT MAX(bTime) FROM Billing) AS bTime", Variant(*AutomationDate::fromCivil(2024, 3, 2, 11))},
        // Anything else reads as stored.
        {"SELECT SUM(bAmount) AS Total FROM Billing", Variant(std::int32_t{5})},
        {"SELECT bAmount + 0 FROM Billing WHERE bCustomer = 'bob'", Variant(std::int32_t{3})},
        {"SELECT SUM(bOpen) FROM Billing", Variant(std::int32_t{-1})},
        {"SELECT COUNT(*) FROM Billing", Variant(std::int32_t{2})},
        {"SELECT 7 AS bAmount", Variant(std::int32_t{7})},
    };
    // Both ways of opening a statement must agree on the form of a column.
    for (const auto& [sql, expected] : cases) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(read(q(sql))->value(0), expected);
        EXPECT_EQ(db->cnn->execute(q(sql))->value(0), expected);
    }
}

// A number too large for a whole-number or money column is out of range; a text that holds no number is of the wrong kind.
TEST_F(RecordsetTest, AValueOutOfRangeFailsTheWriteWithOverflowAndOneThatIsNoNumberWithMismatch)
{
    addCustomers({"a"});
    auto rs = customers();
    // Text that holds a number is judged as that number, so the text 1e20 overflows while abs is a
    // mismatch. For cExpirationDays 3e9 is already too much, being above the 32-bit maximum of
    // 2147483647.
    const std::tuple<const char*, Variant, int> cases[] = {
        {"cCredit", Variant(1e20), StoreErrors::Overflow},
        {"cCredit", Variant(q("1e20")), StoreErrors::Overflow},
        {"cCredit", Variant(q("abc")), StoreErrors::TypeMismatch},
        {"cTotalPayment", Variant(-1e20), StoreErrors::Overflow},
        {"cExpirationDays", Variant(1e20), StoreErrors::Overflow},
        {"cExpirationDays", Variant(3e9), StoreErrors::Overflow},
        {"cExpirationDays", Variant(q("abc")), StoreErrors::TypeMismatch},
        {"cActivationDate", Variant(q("abc")), StoreErrors::TypeMismatch},
    };
    for (const auto& [field, value, code] : cases) {
        SCOPED_TRACE(field + (u' ' + textOf(value)).toStdString());
        EXPECT_FALSE(rs->setValue(q(field), value));
        EXPECT_EQ(rs->lastError().code, code);
    }
    EXPECT_FALSE(rs->setValue(q("cCredit"), 1e20));
    // The text names both the value and the field, so that a caller can tell which assignment
    // failed.
    EXPECT_EQ(rs->lastError().description, q("Overflow: the value 1E+20 is out of range (field cCredit)"));
    // A refused value does not start an edit, so a later move has nothing to save.
    EXPECT_EQ(rs->editMode(), Recordset::EditMode::None) << "nothing was set";
}

TEST_F(RecordsetTest, ReadsReturnTheKindOfTheirColumn)
{
    exec(q("INSERT INTO Billing (bCustomer, bAmount, bOpen, bTime, bLoyaltyPoints, bShift) "
           "VALUES ('ann', 12345, -1, '2024-03-01 10:00:00', 1.5, 3)"));
    // The bill just inserted is the first in its table, so bdBill 1 points to it, and its quantity
    // of 30 is what bdServiceTypeQuantity reads below.
    exec(q("INSERT INTO BillingDetails (bdBill, bdServiceType, bdServiceQuantity) VALUES (1, 1, 30)"));
    auto rs = read(q("SELECT * FROM Bills"));
    // The kind is compared along with the value: -1 reads as true, 12345 as the money amount
    // 1.2345, and bServiceType, which was not given, as null and not as 0.
    const std::pair<const char*, Variant> expected[] = {
        {"bCustomer", Variant(q("ann"))},
        {"bAmount", Variant(Currency::fromRaw(12345))},
        {"bOpen", Variant(true)},
        {"bIsBill", Variant(false)},
        {"bTime", Variant(*AutomationDate::fromCivil(2024, 3, 1, 10))},
        {"bLoyaltyPoints", Variant(1.5)},
        {"bShift", Variant(std::int32_t{3})},
        {"bServiceType", Variant::null()},
        {"bdServiceTypeQuantity", Variant(30.0)},
    };
    for (const auto& [field, value] : expected)
        EXPECT_EQ(rs->value(q(field)), value) << field;
}

TEST_F(RecordsetTest, NumbersTooLargeForTheirColumnFailTheReadInsteadOfWrapping)
{
    // Written by a script straight into the table, because setValue would refuse such a value. Cut
    // down to 16 and 32 bits the numbers would read as -25536 and -1294967296, plausible enough to
    // go unnoticed.
    ASSERT_TRUE(db->cnn->executeScript(q("INSERT INTO Billing (bServiceType, bShift) VALUES (40000, 3000000000)")));
    auto rs = read(q("SELECT bServiceType, bShift, bSynchID FROM Billing"));
    for (const char* field : {"bServiceType", "bShift"}) {
        EXPECT_TRUE(rs->value(q(field)).isEmpty()) << field;
        EXPECT_EQ(rs->lastError().code, StoreErrors::Overflow);
    }
    // The failure belongs to the column and not to the row: its other values can still be read.
    EXPECT_EQ(rs->value(q("bSynchID")), Variant(std::int32_t{0}));
    EXPECT_FALSE(rs->setValue(q("bServiceType"), 40000));
}

TEST_F(RecordsetTest, CurrencyIsExactThroughTheStore)
{
    auto lines = read(q("SELECT * FROM BillingDetails"));
    // In floating point three times 0.1 is not exactly 0.3. Stored as 1000 ten-thousandths each,
    // the amounts add up to exactly 3000.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(lines->addNew());
        ASSERT_TRUE(lines->setValue(q("bdBill"), 1));
        ASSERT_TRUE(lines->setValue(q("bdAmount"), 0.1));
        ASSERT_TRUE(lines->update());
    }
    auto sum = db->CreateCommand(q("SELECT SUM(bdAmount) AS SumAmount FROM BillingDetails WHERE bdBill = :pBill"));
    sum->setParameter(q("pBill"), ParameterType::Long, 1);
    // SumAmount is not the name of a table column, so without this the sum would read as the plain
    // number 3000. The declared name is matched without regard to case.
    sum->declareColumn(q("sumamount"), ColumnKind::Currency);
    EXPECT_EQ(db->CreateRecordset(sum)->value(q("SumAmount")), Variant(Currency::fromRaw(3000)));

    struct Case { double written; std::int64_t read; };
    // Amounts are rounded to four decimals with halves going to the even digit: 2.00025 is 20002.5
    // ten-thousandths and becomes 20002, and the negative mirrors it. 12.34567 is 123456.7 and
    // rounds up to 123457, and 1e-5 is a tenth of a unit and becomes 0.
    const Case cases[] = {{2.00025, 20002}, {-2.00025, -20002}, {12.34567, 123457}, {1e-5, 0}};
    for (const Case& c : cases) {
        // Still on the last row added, which is edited once per case. The value is read back
        // through a new recordset, so that it comes from the table and not from the edit.
        ASSERT_TRUE(lines->setValue(q("bdAmount"), c.written));
        ASSERT_TRUE(lines->update());
        auto back = read(q("SELECT bdAmount FROM BillingDetails WHERE bdID = :pID"),
                         {{q("pID"), ParameterType::Long, lines->value(q("bdID"))}});
        EXPECT_EQ(back->value(0), Variant(Currency::fromRaw(c.read))) << c.written;
    }
}

TEST_F(RecordsetTest, LateBoundCallersReachRowsAndFieldsByMemberName)
{
    addCustomers({"a", "b"});
    Arguments text{Variant(q("SELECT * FROM Customers ORDER BY cID"))};
    // The member name is in lower case on purpose: late-bound names, like column names, are
    // matched in any case.
    const DispatchResult cmd = db->invoke(q("createcommand"), CallKind::Method, text);
    ASSERT_TRUE(cmd.ok());
    Arguments withCommand{cmd.value()};
    const DispatchResult opened = db->invoke(q("CreateRecordset"), CallKind::Method, withCommand);
    ASSERT_TRUE(opened.ok());
    const DispatchPtr rs = opened.value().asObject();

    EXPECT_EQ(rs->get(q("eof")).value(), Variant(false));
    // An empty member name calls the default member, which takes a column name and gives that
    // column's value directly.
    EXPECT_EQ(rs->get(QString(), {Variant(q("CID"))}).value(), Variant(q("a")));
    const DispatchResult field = rs->get(q("Fields"), {Variant(q("cid"))});
    ASSERT_TRUE(field.ok());
    EXPECT_EQ(field.value().asObject()->get(q("Value")).value(), Variant(q("a")));
    EXPECT_EQ(rs->get(q("Fields")).value().asObject()->get(q("Count")).value(),
              Variant(std::int32_t(Schema::table(q("Customers"))->columns.size())));
    // A page reads rs.Fields as the collection (its key may be left out) and
    // calls rs.Collect("name") with its key.
    EXPECT_EQ(rs->memberForm(q("Fields"), CallKind::PropertyGet), (MemberForm{1, 1, true}));
    // Differs from Fields only in the middle number: 1 where the key may be left out, 0 where it
    // is required.
    EXPECT_EQ(rs->memberForm(q("Collect"), CallKind::PropertyGet), (MemberForm{1, 0, true}));

    // For a property assignment the key comes first and the new value last.
    Arguments set{Variant(q("cNote")), Variant(q("by script"))};
    ASSERT_TRUE(rs->invoke(q("Collect"), CallKind::PropertyLet, set).ok());
    ASSERT_TRUE(rs->call(q("Update")).ok());
    // Two rows, so the first move goes to b and the second to EOF; a third fails, as it does for
    // callers in C++.
    ASSERT_TRUE(rs->call(q("MoveNext")).ok());
    ASSERT_TRUE(rs->call(q("MoveNext")).ok());
    EXPECT_EQ(rs->get(q("EOF")).value(), Variant(true));
    const DispatchResult pastEnd = rs->call(q("MoveNext"));
    EXPECT_FALSE(pastEnd.ok());
    EXPECT_EQ(pastEnd.error().code, StoreErrors::NoCurrentRecord);
    EXPECT_EQ(read(q("SELECT cNote FROM Customers WHERE cID = 'a'"))->value(0), Variant(q("by script")));

    // The recordset stands at EOF and is still not called empty: the answer depends on whether it
    // has rows, not on the current position.
    Arguments empty{opened.value()};
    EXPECT_EQ(db->invoke(q("EmptyRecordset"), CallKind::Method, empty).value(), Variant(false));
}

} // namespace
} // namespace ov::test
