/*
 * Checks that compiled statements kept by a connection can be used again without carrying anything
 * over: no earlier values, no rows of another reader, no work of a rolled back transaction. The
 * tests repeat the same SQL text with different parameters and compare the bill numbers that come
 * back, while cachedStatements shows how many statements the connection holds. Closing the
 * connection empties that cache, and its size stops at StatementCache::Capacity.
 */
#include "tests/support/StoreFixture.h"

#include "server/datastore/Transaction.h"

namespace ov::test {
namespace {

using StatementCacheTest = StoreFixture;

// Reads from the current row to the end, so the recordset is used up afterwards. One that is not
// open gives an empty list, the same as one without rows.
QList<std::int32_t> ids(const RecordsetPtr& rs)
{
    QList<std::int32_t> out;
    for (; rs->isOpen() && !rs->eof(); rs->moveNext())
        out << *toLong(rs->value(q("bID")));
    return out;
}

// Shared by the tests because reuse depends on the text being the same; ORDER BY makes the lists
// comparable.
const char* const BySynchId = "SELECT bID FROM Billing WHERE bSynchID = :pSID ORDER BY bID";

TEST_F(StatementCacheTest, AReusedStatementRunsWithItsNewValuesAndNotTheLastOnes)
{
    struct Case { std::int32_t bill; std::int32_t synchId; };
    const Case rows[] = {{1, 10}, {2, 20}, {3, 10}, {4, 30}};
    for (const Case& c : rows)
        exec(q("INSERT INTO Billing (bID, bSynchID) VALUES (:pID, :pSID)"),
             {{q("pID"), ParameterType::Long, c.bill}, {q("pSID"), ParameterType::Long, c.synchId}});
    // Counted after the inserts, so that their own statement does not blur the count for the
    // reader.
    const int cachedAfterInserts = db->cnn->cachedStatements();

    struct Query { std::int32_t synchId; QList<std::int32_t> bills; };
    // 99 matches no bill: had the 20 of the run before stayed bound, bill 2 would come back. The
    // second 10 shows that a repeated value still finds both of its bills.
    const Query queries[] = {{10, {1, 3}}, {20, {2}}, {99, {}}, {30, {4}}, {10, {1, 3}}};
    for (const Query& query : queries)
        EXPECT_EQ(ids(read(q(BySynchId), {{q("pSID"), ParameterType::Long, query.synchId}})), query.bills)
            << query.synchId;
    // One compiled reader more than before, however often it ran.
    EXPECT_EQ(db->cnn->cachedStatements(), cachedAfterInserts + 1);

    // A value left out the second time is still refused, not taken from the first run.
    auto cmd = db->CreateCommand(q("UPDATE Billing SET bSynchID = :pSID WHERE bID = :pID"));
    ASSERT_TRUE(cmd->setParameters({{q("pID"), ParameterType::Long, 1}, {q("pSID"), ParameterType::Long, 11}}));
    ASSERT_TRUE(cmd->execute());
    auto second = db->CreateCommand(q("UPDATE Billing SET bSynchID = :pSID WHERE bID = :pID"));
    // Leaves out pSID. Were the 11 of the first command still bound, bill 2 would move from 20 to
    // 11 and the last read here would not find it.
    ASSERT_TRUE(second->setParameter(q("pID"), ParameterType::Long, 2));
    EXPECT_FALSE(second->execute());
    EXPECT_EQ(second->lastError().code, StoreErrors::MissingParameterValue);
    EXPECT_EQ(ids(read(q(BySynchId), {{q("pSID"), ParameterType::Long, 20}})), QList<std::int32_t>{2});
}

TEST_F(StatementCacheTest, TwoOpenReadersOfOneTextKeepTheirOwnRows)
{
    for (std::int32_t bill = 1; bill <= 4; ++bill)
        exec(q("INSERT INTO Billing (bID, bSynchID) VALUES (:pID, :pSID)"),
             {{q("pID"), ParameterType::Long, bill}, {q("pSID"), ParameterType::Long, bill % 2}});
    // Bills 1 and 3 have bSynchID 1, bills 2 and 4 have 0.
    auto odd = read(q(BySynchId), {{q("pSID"), ParameterType::Long, 1}});
    ASSERT_FALSE(odd->eof());
    EXPECT_EQ(*toLong(odd->value(q("bID"))), 1);
    // The same text while the first reader stands on its first row.
    EXPECT_EQ(ids(read(q(BySynchId), {{q("pSID"), ParameterType::Long, 0}})), (QList<std::int32_t>{2, 4}));
    // Had the second read reset or rebound this reader's statement, the next row would not be bill
    // 3.
    odd->moveNext();
    EXPECT_EQ(*toLong(odd->value(q("bID"))), 3);
}

TEST_F(StatementCacheTest, ClosingTheConnectionWithAReaderOpenAndReopeningItWorks)
{
    exec(q("INSERT INTO Billing (bID, bSynchID) VALUES (1, 5)"));
    auto open = read(q(BySynchId), {{q("pSID"), ParameterType::Long, 5}});
    ASSERT_FALSE(open->eof());
    db->cnn->close();
    EXPECT_EQ(db->cnn->cachedStatements(), 0);
    open.reset(); // its statement outlived the cache
    ASSERT_TRUE(db->cnn->open());
    EXPECT_EQ(ids(read(q(BySynchId), {{q("pSID"), ParameterType::Long, 5}})), QList<std::int32_t>{1});
}

TEST_F(StatementCacheTest, TheCacheKeepsNoMoreThanItsCapacity)
{
    // The number makes each text different while the condition stays true, as in 0 = 0, so 20 more
    // statements are compiled than the cache may hold.
    for (int i = 0; i < StatementCache::Capacity + 20; ++i)
        read(q("SELECT bID FROM Billing WHERE bSynchID = :pSID AND %1 = %1").arg(i),
             {{q("pSID"), ParameterType::Long, 1}});
    EXPECT_EQ(db->cnn->cachedStatements(), StatementCache::Capacity);
    // The most recent texts are the ones kept: running one again adds nothing.
    read(q("SELECT bID FROM Billing WHERE bSynchID = :pSID AND %1 = %1").arg(StatementCache::Capacity + 19),
         {{q("pSID"), ParameterType::Long, 1}});
    EXPECT_EQ(db->cnn->cachedStatements(), StatementCache::Capacity);
}

TEST_F(StatementCacheTest, ARolledBackTransactionThroughCachedStatementsLeavesNothing)
{
    // The first round may compile the statements; the later ones run them again after a rollback.
    for (int round = 0; round < 3; ++round) {
        Transaction outer(*db->cnn);
        exec(q("INSERT INTO Billing (bSynchID) VALUES (:pSID)"), {{q("pSID"), ParameterType::Long, 7}});
        {
            Transaction inner(*db->cnn);
            exec(q("INSERT INTO Billing (bSynchID) VALUES (:pSID)"), {{q("pSID"), ParameterType::Long, 7}});
            // The inner commit does not make its row final: the rollback of the outer transaction
            // takes back both inserts.
            ASSERT_TRUE(inner.commit());
        }
        outer.rollback();
        EXPECT_TRUE(ids(read(q(BySynchId), {{q("pSID"), ParameterType::Long, 7}})).isEmpty()) << round;
    }
}

} // namespace
} // namespace ov::test
