#include "tests/support/StoreFixture.h"

#include "server/datastore/StoreError.h"
#include "server/datastore/Transaction.h"

namespace ov::test {
namespace {

class TransactionTest : public StoreFixture {
protected:
    void addBill(const char* customer)
    {
        exec(q("INSERT INTO Billing (bCustomer) VALUES (:pC)"), {{q("pC"), ParameterType::Text, q(customer)}});
    }
    int bills() { return read(q("SELECT * FROM Billing"))->recordCount(); }
};

TEST_F(TransactionTest, ChangesAreKeptTogetherOrNotAtAll)
{
    {
        Transaction tx(*db->cnn);
        ASSERT_TRUE(tx.isActive());
        addBill("a");
        auto rs = read(q("SELECT * FROM Billing"));
        ASSERT_TRUE(rs->addNew());
        ASSERT_TRUE(rs->update());
        // Another connection does not see them before the commit.
        EXPECT_EQ(otherConnection()->execute(q("SELECT count(*) FROM Billing"))->value(0), Variant(std::int32_t{0}));
        ASSERT_TRUE(tx.commit());
    }
    EXPECT_EQ(bills(), 2);
    {
        Transaction tx(*db->cnn);
        addBill("b");
        addBill("c");
    } // left without commit
    EXPECT_EQ(bills(), 2);
}

TEST_F(TransactionTest, AnInnerTransactionRollsBackOnlyItsOwnChanges)
{
    Transaction outer(*db->cnn);
    addBill("outer");
    {
        Transaction inner(*db->cnn);
        ASSERT_TRUE(inner.isActive());
        addBill("inner");
    }
    {
        Transaction inner(*db->cnn);
        addBill("kept");
        ASSERT_TRUE(inner.commit());
    }
    ASSERT_TRUE(outer.commit());
    QStringList customers;
    for (auto rs = read(q("SELECT bCustomer FROM Billing ORDER BY bID")); !rs->eof(); rs->moveNext())
        customers << rs->value(0).asString();
    EXPECT_EQ(customers, QStringList({q("outer"), q("kept")}));
}

// Without the refusal the writes would go on one by one once the lock is free,
// and a later failure would keep half of the change.
TEST_F(TransactionTest, OneThatCannotBeginRefusesEveryWriteWithItsBeginsFailure)
{
    ConnectionPtr other = takeWriteLock();
    {
        Transaction tx(*db->cnn);
        ASSERT_FALSE(tx.isActive());
        EXPECT_EQ(tx.failure().code & 0xff, SQLITE_BUSY);
        ASSERT_TRUE(other->executeScript(q("ROLLBACK"))); // a write alone would now pass
        const QString why = tx.failure().description;

        auto insert = db->CreateCommand(q("INSERT INTO Billing (bCustomer) VALUES ('a')"));
        EXPECT_FALSE(insert->execute());
        EXPECT_EQ(insert->lastError().description, why);
        auto rs = read(q("SELECT * FROM Billing"));
        ASSERT_TRUE(rs->addNew());
        EXPECT_FALSE(rs->update());
        EXPECT_EQ(rs->lastError().description, why);
        EXPECT_FALSE(db->cnn->executeScript(q("DELETE FROM Billing; INSERT INTO Billing (bCustomer) VALUES ('b')")));
        EXPECT_EQ(db->cnn->lastError().description, why);
        {
            Transaction inner(*db->cnn); // part of the change that did not begin
            EXPECT_FALSE(inner.isActive());
            EXPECT_FALSE(insert->execute());
            EXPECT_FALSE(inner.commit());
            EXPECT_EQ(inner.failure().description, why);
        }
        EXPECT_EQ(bills(), 0) << "reads go on";
        EXPECT_FALSE(tx.commit());
    }
    addBill("after"); // the refusal ends with the transaction
    EXPECT_EQ(bills(), 1);
}

// Held, the connection refuses every write at once with the hold's reason, and
// no transaction begins (none waits for the lock); reads go on. A transaction
// that could not begin meanwhile does not lift the hold when it ends.
TEST_F(TransactionTest, HeldWritesAreRefusedAtOnceUntilReleased)
{
    const Failure why{SQLITE_BUSY, q("Orvane.Connection"), q("database is locked")};
    db->cnn->holdWrites(why);
    ASSERT_TRUE(db->cnn->writesHeld());
    auto insert = db->CreateCommand(q("INSERT INTO Billing (bCustomer) VALUES ('a')"));
    EXPECT_FALSE(insert->execute());
    EXPECT_EQ(insert->lastError().description, why.description);
    {
        Transaction tx(*db->cnn);
        EXPECT_FALSE(tx.isActive());
        EXPECT_EQ(tx.failure().description, why.description);
        EXPECT_EQ(db->cnn->transactionDepth(), 0);
    }
    {
        ConnectionPtr other = takeWriteLock();
        Transaction refused(*db->cnn); // held: it neither begins nor waits
        EXPECT_FALSE(refused.isActive());
        ASSERT_TRUE(other->executeScript(q("ROLLBACK")));
    }
    EXPECT_FALSE(db->cnn->executeScript(q("INSERT INTO Billing (bCustomer) VALUES ('b')")));
    EXPECT_EQ(bills(), 0) << "reads go on";

    db->cnn->releaseWrites();
    EXPECT_FALSE(db->cnn->writesHeld());
    addBill("after");
    EXPECT_EQ(bills(), 1);
}

// A transaction that could not begin for another program's lock ends its own
// refusal, never a hold put on while it lived.
TEST_F(TransactionTest, AHoldOutlivesARefusingTransaction)
{
    ConnectionPtr other = takeWriteLock();
    {
        Transaction tx(*db->cnn);
        ASSERT_FALSE(tx.isActive());
        db->cnn->holdWrites(tx.failure());
    }
    ASSERT_TRUE(other->executeScript(q("ROLLBACK")));
    auto insert = db->CreateCommand(q("INSERT INTO Billing (bCustomer) VALUES ('a')"));
    EXPECT_FALSE(insert->execute());
    EXPECT_EQ(insert->lastError().code & 0xff, SQLITE_BUSY);
    db->cnn->releaseWrites();
    EXPECT_TRUE(insert->execute());
}

// What says the store cannot take writes for now, and what is the write's own fault.
TEST_F(TransactionTest, FailuresOfTheStoreAreToldFromFailuresOfTheWrite)
{
    ConnectionPtr other = takeWriteLock();
    Transaction locked(*db->cnn);
    ASSERT_FALSE(locked.isActive());
    EXPECT_TRUE(StoreErrors::storeCannotWrite(locked.failure()));
    ASSERT_TRUE(other->executeScript(q("ROLLBACK")));

    struct Case {
        const char* name;
        Failure failure;
        bool storeFault;
    };
    const Case cases[] = {
        {"disk full", {SQLITE_FULL, q("Orvane.Command"), q(sqlite3_errstr(SQLITE_FULL))}, true},
        {"read-only", {SQLITE_READONLY, q("Orvane.Command"), q("attempt to write a readonly database")}, true},
        {"disk I/O", {SQLITE_IOERR_WRITE, q("Orvane.Command"), q("disk I/O error")}, true},
        {"closed", {StoreErrors::ObjectClosed, q("Orvane.Connection"), q("closed")}, true},
        {"overflow", {StoreErrors::Overflow, q("Orvane.Recordset"), q("Overflow")}, false},
        {"type mismatch", {StoreErrors::TypeMismatch, q("Orvane.Recordset"), q("Type mismatch")}, false},
        {"constraint", {SQLITE_CONSTRAINT_UNIQUE, q("Orvane.Command"), q("UNIQUE constraint failed")}, false},
        {"no row", {StoreErrors::NoCurrentRecord, q("Billing"), q("No row")}, false},
        {"not a database", {StoreErrors::NotADatabase, q("Orvane.Connection"), q("not a database")}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StoreErrors::storeCannotWrite(c.failure), c.storeFault) << c.name;
}

// A damaged file is told by the engine's own codes and texts, not by the
// layer's numbers that share them or by the generic failure of the objects.
TEST_F(TransactionTest, ADamagedFileIsToldFromOtherFailures)
{
    const struct {
        const char* name;
        Failure failure;
        bool damaged;
    } cases[] = {
        {"malformed", {SQLITE_CORRUPT, q("Orvane.Command"), q(sqlite3_errstr(SQLITE_CORRUPT))}, true},
        {"malformed index", {SQLITE_CORRUPT_INDEX, q("Orvane.Command"), q("database disk image is malformed")}, true},
        {"not a database", {SQLITE_NOTADB, q("Orvane.Connection"), q(sqlite3_errstr(SQLITE_NOTADB))}, true},
        {"the objects' generic failure", {StoreErrors::NotADatabase, q("Orvane.Connection"), q("not a database")},
         false},
        {"locked", {SQLITE_BUSY, q("Orvane.Command"), q("database is locked")}, false},
        {"trigger", {SQLITE_CONSTRAINT_TRIGGER, q("Orvane.Command"), q("refused")}, false},
        {"the layer's 11", {SQLITE_CORRUPT, q("Orvane.Recordset"), q("something else")}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StoreErrors::fileDamaged(c.failure), c.damaged) << c.name;
}

} // namespace
} // namespace ov::test
