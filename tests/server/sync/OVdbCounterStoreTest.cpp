#include "common/automation/Conversions.h"
#include "server/datastore/OVdb.h"
#include "server/sync/OVdbCounterStore.h"
#include "server/sync/SynchCounters.h"
#include "tests/support/TempFolder.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

class OVdbCounterStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StoreError error;
        db = OVdb::openProgramDatabase(error);
        ASSERT_TRUE(db) << error.description.toStdString();
    }

    std::string rowsOf(const QString& sql)
    {
        QStringList rows;
        const RecordsetPtr rs = db->cnn->execute(sql);
        for (; rs->isOpen() && !rs->eof(); rs->moveNext()) {
            QStringList cells;
            for (int i = 0; i < rs->fieldCount(); ++i)
                cells << textOf(rs->value(i));
            rows << cells.join(u',');
        }
        return rows.join(u';').toStdString();
    }

    test::TempFolder folder;
    OVdbPtr db;
};

TEST_F(OVdbCounterStoreTest, AStoreCreatesTheKeysRowAndLaterStoresUpdateIt)
{
    OVdbCounterStore store(*db);
    QStringList reports;
    SynchCounters counters(store, [&](const QString& text) { reports << text; });
    EXPECT_EQ(counters.getSynchID(u"BSID"_s), 0);
    counters.SetSynchID(u"BSID"_s, 5);
    counters.SetSynchID(u"bsid"_s, 6);
    EXPECT_EQ(rowsOf(u"SELECT rsID, rsValue FROM RecordsSynchronizationID"_s), "BSID,6");
    EXPECT_EQ(counters.getSynchID(u"BSID"_s), 6);
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(OVdbCounterStoreTest, ABillsLinesAreStampedWithTheCounterAndTheSite)
{
    ASSERT_TRUE(db->cnn->executeScript(
        u"INSERT INTO BillingDetails (bdBill, bdSynchID, bdSite) VALUES (10, 0, '');"
        u"INSERT INTO BillingDetails (bdBill, bdSynchID, bdSite) VALUES (10, 0, '');"
        u"INSERT INTO BillingDetails (bdBill, bdSynchID, bdSite) VALUES (11, 0, '');"_s));
    OVdbCounterStore store(*db);
    SynchCounters counters(store, nullptr);
    counters.SetSynchID(u"BSID"_s, 7);
    counters.LoadLocalSynchID();
    counters.setLocalSiteID(u"SITE1"_s);
    counters.nextBillSynchID();
    counters.SetBillingDetailsSynchID(10);
    counters.SetBillingDetailsSynchID(99); // a bill without lines changes nothing
    EXPECT_EQ(rowsOf(u"SELECT bdBill, bdSynchID, bdSite FROM BillingDetails ORDER BY bdID"_s),
              "10,8,SITE1;10,8,SITE1;11,0,");
    EXPECT_EQ(rowsOf(u"SELECT rsID, rsValue FROM RecordsSynchronizationID ORDER BY rsID"_s), "BSID,8;CASID,1");
}

} // namespace
} // namespace ov
