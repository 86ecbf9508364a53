#include "server/sessions/BillStore.h"
#include "server/sync/SynchCounters.h"
#include "tests/support/StoreFixture.h"
#include "tests/support/RefuseWrites.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

using BillStoreCountersTest = test::StoreFixture;

TEST_F(BillStoreCountersTest, AStoreCreatesTheKeysRowAndLaterStoresUpdateIt)
{
    BillStore store(db);
    QStringList reports;
    SynchCounters counters(store, [&](const QString& text) { reports << text; });
    EXPECT_EQ(counters.getSynchID(u"BSID"_s), 0);
    counters.SetSynchID(u"BSID"_s, 5);
    counters.SetSynchID(u"bsid"_s, 6);
    EXPECT_EQ(rowsOf(u"SELECT rsID, rsValue FROM RecordsSynchronizationID"_s), "BSID,6");
    EXPECT_EQ(counters.getSynchID(u"BSID"_s), 6);
    EXPECT_TRUE(reports.isEmpty());
}

// A key without a row reads as none; a row without a 32-bit number, or a reader
// that fails, is a failure and never reads as a missing row.
TEST_F(BillStoreCountersTest, AReadTellsAFailureFromAKeyWithoutARow)
{
    ASSERT_TRUE(db->cnn->executeScript(u"INSERT INTO RecordsSynchronizationID (rsID, rsValue) VALUES ('BSID', 7);"
                                       u"INSERT INTO RecordsSynchronizationID (rsID, rsValue) VALUES ('CASID', 2147483648);"
                                       u"INSERT INTO RecordsSynchronizationID (rsID, rsValue) VALUES ('CAUSID', -2147483649)"_s));
    BillStore store(db);
    const auto text = [&](const char* key) {
        const Expected<std::optional<std::int32_t>> read = store.read(QString::fromLatin1(key));
        if (!read)
            return u"failed"_s;
        return read->has_value() ? QString::number(**read) : u"none"_s;
    };
    EXPECT_EQ(text("BSID"), u"7"_s);
    EXPECT_EQ(text("CSCSID"), u"none"_s);
    EXPECT_EQ(text("CASID"), u"failed"_s);
    EXPECT_EQ(text("CAUSID"), u"failed"_s);
    ASSERT_TRUE(db->cnn->executeScript(u"ALTER TABLE RecordsSynchronizationID RENAME TO Gone"_s));
    EXPECT_EQ(text("BSID"), u"failed"_s);
    EXPECT_EQ(text("CSCSID"), u"failed"_s);
}

TEST_F(BillStoreCountersTest, ABillsLinesAreStampedWithTheCounterAndTheSite)
{
    ASSERT_TRUE(db->cnn->executeScript(
        u"INSERT INTO BillingDetails (bdBill, bdSynchID, bdSite) VALUES (10, 0, '');"
        u"INSERT INTO BillingDetails (bdBill, bdSynchID, bdSite) VALUES (10, 0, '');"
        u"INSERT INTO BillingDetails (bdBill, bdSynchID, bdSite) VALUES (11, 0, '');"_s));
    BillStore store(db);
    SynchCounters counters(store, nullptr);
    counters.SetSynchID(u"BSID"_s, 7);
    counters.LoadLocalSynchID();
    counters.setLocalSiteID(u"SITE1"_s);
    EXPECT_EQ(counters.nextBillSynchID(), 8);
    counters.SetBillingDetailsSynchID(10);
    counters.SetBillingDetailsSynchID(99); // a bill without lines changes nothing
    EXPECT_EQ(rowsOf(u"SELECT bdBill, bdSynchID, bdSite FROM BillingDetails ORDER BY bdID"_s),
              "10,8,SITE1;10,8,SITE1;11,0,");
    EXPECT_EQ(rowsOf(u"SELECT rsID, rsValue FROM RecordsSynchronizationID ORDER BY rsID"_s), "BSID,8;CASID,1");
}

// The counters and the bills write on one connection: a counter that cannot be
// stored inside a change undoes the whole change, and one that can is kept
// with it.
TEST_F(BillStoreCountersTest, ACounterWriteIsPartOfTheChangeItIsMadeIn)
{
    ASSERT_TRUE(db->cnn->executeScript(u"INSERT INTO Billing (bID, bOpen, bIsBill, bSynchID) VALUES (1, -1, -1, 0)"_s));
    BillStore store(db);
    QStringList reports;
    SynchCounters counters(store, [&](const QString& text) { reports << text; });
    counters.SetSynchID(u"BSID"_s, 3);
    counters.LoadLocalSynchID();

    struct Case {
        const char* name;
        bool counterRefused;
        bool kept;
        const char* billRow; // bOpen, bSynchID after the change
    };
    const Case cases[] = {
        {"stored together", false, true, "False,4"},
        {"a refused counter undoes the close", true, false, "True,0"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(db->cnn->executeScript(u"UPDATE Billing SET bOpen = -1, bSynchID = 0"_s));
        if (c.counterRefused) {
            ASSERT_TRUE(test::refuseWrites(*db, u"RecordsSynchronizationID"_s, u"UPDATE"_s));
        }
        StoreChange change(store);
        const Expected<std::int32_t> synchId = counters.nextBillSynchID();
        const Expected<void> closed = synchId ? store.closeBill(1, *synchId) : Unexpected(synchId.error());
        EXPECT_EQ(change.commit(closed).has_value(), c.kept) << c.name;
        EXPECT_EQ(rowsOf(u"SELECT bOpen, bSynchID FROM Billing"_s), c.billRow) << c.name;
        EXPECT_EQ(rowsOf(u"SELECT rsValue FROM RecordsSynchronizationID WHERE rsID = 'BSID'"_s), "4") << c.name;
    }
    EXPECT_EQ(reports.size(), 1);
}

// A change that could not begin writes nothing, even once the database is free
// again, and answers with the reason it did not begin: never half a change
// kept, nor a change kept whole and answered as failed.
TEST_F(BillStoreCountersTest, AChangeThatCannotBeginWritesNothingAndSaysWhy)
{
    ASSERT_TRUE(db->cnn->executeScript(u"INSERT INTO Billing (bID, bOpen, bIsBill, bSynchID) VALUES (1, -1, -1, 0)"_s));
    BillStore store(db);
    SynchCounters counters(store, nullptr);
    counters.SetSynchID(u"BSID"_s, 3);
    ASSERT_TRUE(counters.load());
    ConnectionPtr other = takeWriteLock();

    StoreChange change(store);
    ASSERT_TRUE(other->executeScript(u"ROLLBACK"_s));
    const Expected<std::int32_t> synchId = counters.nextBillSynchID();
    const Expected<void> closed = synchId ? store.closeBill(1, *synchId) : Unexpected(synchId.error());
    const Expected<void> kept = change.commit(closed);
    ASSERT_FALSE(kept);
    EXPECT_EQ(kept.error().code & 0xff, SQLITE_BUSY);
    EXPECT_EQ(rowsOf(u"SELECT bOpen, bSynchID FROM Billing"_s), "True,0");
    EXPECT_EQ(rowsOf(u"SELECT rsValue FROM RecordsSynchronizationID WHERE rsID = 'BSID'"_s), "3");
}

} // namespace
} // namespace ov
