#include "tests/support/StoreFixture.h"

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

} // namespace
} // namespace ov::test
