/*
 * Checks the database gateway where other parts of the server lean on it: the event log, telling a
 * failed read from an empty one, who may replace its connections, and adding or changing bills
 * through an open recordset. The fixture supplies db on a store of its own, and the tests look at
 * results with plain SQL next to the gateway's members. Failure is provoked on purpose by closing
 * the connection, naming a table that does not exist or requesting a stop, and must come back as a
 * value or an empty result.
 */
#include "common/automation/OutsideCall.h"
#include "server/datastore/ReaderRows.h"
#include "server/datastore/StatementStop.h"
#include "tests/support/StoreFixture.h"

namespace ov::test {
namespace {

// Stands in for the hub as the source of the shift number; the field is public so that a test can
// set it.
class FixedShift : public ActiveShiftSource {
public:
    std::int32_t ActiveShift() const override { return shift; }
    std::int32_t shift = 0;
};

using OVdbTest = StoreFixture;

TEST_F(OVdbTest, WriteLogRecordsTheHubsCurrentShiftWithSourceAndText)
{
    db->WriteLog(q("pc1"), q("Workstation: pc1 connected!")); // no hub yet
    FixedShift hub;
    hub.shift = 17;
    // The gateway is given a pointer to a local object, so nothing may be logged through db once
    // this test has returned.
    db->setActiveShiftSource(&hub);
    db->WriteLog(q("N/A"), q("A new shift opened by emp"));

    auto rs = read(q("SELECT elActiveShift, elWorkstation, elEvent FROM EventLog ORDER BY rowid"));
    ASSERT_EQ(rs->recordCount(), 2);
    // Without a source the entry is still written, with shift 0.
    EXPECT_EQ(rs->value(0), Variant(std::int32_t{0}));
    EXPECT_EQ(rs->value(2), Variant(q("Workstation: pc1 connected!")));
    ASSERT_TRUE(rs->moveNext());
    EXPECT_EQ(rs->value(0), Variant(std::int32_t{17}));
    EXPECT_EQ(rs->value(1), Variant(q("N/A")));
}

TEST_F(OVdbTest, AWriteLogThatFailsLeavesNoTraceAndDoesNotThrow)
{
    db->cnn->close();
    db->WriteLog(q("Server"), q("lost"));
    // Reopened only to look inside: the entry made while the connection was closed must not have
    // been kept and written later.
    ASSERT_TRUE(db->cnn->open());
    EXPECT_EQ(read(q("SELECT * FROM EventLog"))->recordCount(), 0);
}

// The server's own code tells a reader that found nothing from one that
// failed, whether to run its statement or to fetch its rows.
TEST_F(OVdbTest, ReaderRowsTellAFailedReadFromAnEmptyOne)
{
    exec(q("INSERT INTO Employees (empID) VALUES ('ann')"));
    const Expected<bool> found = hasRow(db->Employee(q("ann")));
    // Two questions in one result: the Expected itself says whether the read worked, and the bool
    // inside says whether a row was there.
    ASSERT_TRUE(found) << found.error().toString().toStdString();
    EXPECT_TRUE(*found);
    const Expected<bool> absent = hasRow(db->Employee(q("bob")));
    ASSERT_TRUE(absent) << absent.error().toString().toStdString();
    EXPECT_FALSE(*absent);

    const RecordsetPtr refused = read(q("SELECT * FROM NoSuchTable"));
    // A refused statement is at its end just like an empty one, so eof alone cannot tell them
    // apart; rowsOf can.
    EXPECT_TRUE(refused->eof());
    const Expected<RecordsetPtr> notRun = ov::rowsOf(refused);
    ASSERT_FALSE(notRun);
    EXPECT_TRUE(notRun.error().isSet());

    // Long enough for the engine to look at the stop request while fetching.
    const RecordsetPtr stopped =
        read(q("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) SELECT i FROM n"));
    // Opening must succeed before the stop is requested, so that the failure below comes from
    // fetching and not from starting the statement.
    ASSERT_TRUE(stopped->isOpen());
    StatementStop::request();
    const Expected<bool> interrupted = hasRow(stopped);
    // Cleared before the assertions, because ASSERT_FALSE can leave the function early and the
    // request would then stay set for later statements.
    StatementStop::clear();
    ASSERT_FALSE(interrupted);
    EXPECT_TRUE(interrupted.error().isSet());
}

TEST_F(OVdbTest, OnlyTheServersOwnCallersMayReplaceItsConnections)
{
    const ConnectionPtr own = db->cnn;
    const ConnectionPtr other = Connection::create();
    {
        // Marks calls as coming from outside until the block ends, after which the same assignment
        // is allowed.
        OutsideCall::Scope outside;
        const DispatchResult refused = db->setObject(q("cnn"), other);
        EXPECT_EQ(refused.error().code, DispatchErrors::PermissionDenied);
        EXPECT_EQ(db->setObject(q("CNHTM"), nullptr).error().code, DispatchErrors::PermissionDenied);
    }
    // The refusals must also have left both connections as they were, not just reported an error.
    EXPECT_EQ(db->cnn, own);
    EXPECT_TRUE(db->cnhtm);

    // A page script runs in the process and may.
    EXPECT_TRUE(db->setObject(q("cnn"), other).ok());
    EXPECT_EQ(db->cnn, other);
}

TEST_F(OVdbTest, ABillAddedThroughTheBillsQueryLandsInBillingWithItsIdAtOnce)
{
    auto rs = db->Bill(0); // no bill has id 0: the reader is used to add one
    ASSERT_TRUE(rs->isOpen());
    ASSERT_TRUE(OVdb::EmptyRecordset(rs));
    ASSERT_TRUE(rs->addNew());
    ASSERT_TRUE(rs->setValue(q("bCustomer"), q("ann")));
    ASSERT_TRUE(rs->setValue(q("bOpen"), -1));
    ASSERT_TRUE(rs->update()) << rs->lastError().toString().toStdString();
    // The id is read from the same recordset right after update, without running the query again.
    const std::int32_t id = rs->value(q("bID")).asLong();
    EXPECT_GT(id, 0);

    auto stored = read(q("SELECT bCustomer, bOpen FROM Billing WHERE bID = :pID"), {{q("pID"), ParameterType::Long, id}});
    ASSERT_EQ(stored->recordCount(), 1);
    EXPECT_EQ(stored->value(0), Variant(q("ann")));
    // The -1 written above comes back as the Boolean true.
    EXPECT_EQ(stored->value(1), Variant(true));

    // Changed through the query too, as the metering does every minute.
    auto again = db->Bill(id);
    ASSERT_TRUE(again->setValue(q("bAmount"), 1.5));
    ASSERT_TRUE(again->update());
    // Currency keeps ten-thousandths, so 1.5 is stored as 15000 raw units.
    EXPECT_EQ(db->Bill(id)->value(q("bAmount")), Variant(Currency::fromRaw(15000)));
    EXPECT_EQ(db->MaxBillID(), id);
}

TEST_F(OVdbTest, SingleValuesAndWritersCopeWithNothingToFind)
{
    // SQL's MAX over no rows is null; the gateway answers 0 instead.
    EXPECT_EQ(db->MaxBillID(), 0);
    EXPECT_EQ(db->CloseBill(12345), 0); // no such bill: nothing happens
    EXPECT_EQ(read(q("SELECT * FROM Billing"))->recordCount(), 0);
}

TEST_F(OVdbTest, LateBoundCallersReachTheConnectionsAndTheLog)
{
    const DispatchResult cnn = db->get(q("CNN"));
    ASSERT_TRUE(cnn.ok());
    EXPECT_EQ(cnn.value().asObject()->get(q("State")).value(), Variant(std::int32_t{1}));
    // The second connection exists from the start but is closed, so its State is 0 where the main
    // one answers 1.
    EXPECT_EQ(db->get(q("cnhtm")).value().asObject()->get(q("State")).value(), Variant(std::int32_t{0}));

    ASSERT_TRUE(db->call(q("WriteLog"), {Variant(q("OVServer")), Variant(q("OV Server service terminated!"))}).ok());
    EXPECT_EQ(read(q("SELECT elEvent FROM EventLog"))->value(0), Variant(q("OV Server service terminated!")));

    const DispatchResult cmd = db->call(q("CreateCommand"), {Variant(q("SELECT * FROM Billing WHERE bID = :pID"))});
    ASSERT_TRUE(cmd.ok());
    // A command without its parameter's value opens an empty recordset.
    const DispatchResult rs = db->call(q("CreateRecordset"), {cmd.value()});
    ASSERT_TRUE(rs.ok());
    // EmptyRecordset answers true for a closed recordset, and below for a null one as well, so a
    // true result alone does not show that the query ran.
    EXPECT_EQ(db->call(q("EmptyRecordset"), {rs.value()}).value(), Variant(true));
    EXPECT_EQ(rs.value().asObject()->get(q("State")).value(), Variant(std::int32_t{0}));
    EXPECT_EQ(db->call(q("EmptyRecordset"), {Variant::null()}).value(), Variant(true));
}

} // namespace
} // namespace ov::test
