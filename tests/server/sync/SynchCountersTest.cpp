#include "server/sync/SynchCounters.h"
#include "tests/support/MemoryCounterStore.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <map>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

using test::MemoryCounterStore;

struct Counters {
    MemoryCounterStore store;
    QStringList reports;
    SynchCounters counters{store, [this](const QString& text) { reports << text; }};
};

TEST(SynchCounters, AFirstStartOnAnEmptyTableStoresOnlyTheNextCustomerNumber)
{
    Counters c;
    c.counters.LoadLocalSynchID();
    EXPECT_EQ(c.store.rows, (std::map<QString, std::int32_t>{{u"CASID"_s, 1}}));
    EXPECT_EQ(c.counters.gBSID(), 0);
    EXPECT_EQ(c.counters.gCAUSID(), 0);
    EXPECT_EQ(c.counters.nextBillSynchID(), 1);
    EXPECT_EQ(c.store.rows[u"BSID"_s], 1);
}

TEST(SynchCounters, EachStartMovesTheCustomersCounterOnAndKeepsTheOthers)
{
    Counters c;
    c.store.rows = {{u"CASID"_s, 41}, {u"BSID"_s, 7}, {u"CAUSID"_s, 3}, {u"CSCSID"_s, 99}};
    c.counters.LoadLocalSynchID();
    EXPECT_EQ(c.store.rows[u"CASID"_s], 42);
    EXPECT_EQ(c.counters.gCASID(), 42);
    EXPECT_EQ(c.counters.gBSID(), 7);
    EXPECT_EQ(c.counters.gCAUSID(), 3);
    c.counters.CustomerUpdate();
    EXPECT_EQ(c.store.rows[u"CASID"_s], 43);

    Counters second;
    second.store.rows = c.store.rows;
    second.counters.LoadLocalSynchID();
    EXPECT_EQ(second.store.rows[u"CASID"_s], 44);
    EXPECT_EQ(second.store.rows[u"CSCSID"_s], 99); // the central server's number is not touched
}

// A counter that cannot be read is not taken for one without a row: begun from
// zero, the site would hand out numbers again that the central server holds.
TEST(SynchCounters, ALoadWhoseReadFailsMovesNoCounterAndStoresNothing)
{
    const std::map<QString, std::int32_t> stored{{u"CASID"_s, 41}, {u"BSID"_s, 7}, {u"CAUSID"_s, 3}};
    for (const char* key : {"CASID", "CAUSID", "BSID"}) {
        SCOPED_TRACE(key);
        Counters c;
        c.store.rows = stored;
        c.store.failReadOf = QString::fromLatin1(key);
        const Expected<void> loaded = c.counters.load();
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error().description, u"database is locked"_s);
        EXPECT_EQ(c.store.rows, stored);
        EXPECT_EQ(c.counters.gCASID(), 0);
        EXPECT_EQ(c.counters.gCAUSID(), 0);
        EXPECT_EQ(c.counters.gBSID(), 0);
        EXPECT_TRUE(c.reports.isEmpty()) << "load leaves the telling to its caller";

        // By name, the failure is reported as a failed store is, and nothing moves either.
        c.counters.LoadLocalSynchID();
        EXPECT_EQ(c.reports, QStringList{u"database is locked"_s});
        EXPECT_EQ(c.store.rows, stored);
    }
}

TEST(SynchCounters, BillsAndAccountUpdatesTakeTheirNumberAfterIncrementingAndStampLinesWithIt)
{
    Counters c;
    c.store.rows = {{u"BSID"_s, 7}};
    c.counters.LoadLocalSynchID();
    c.counters.setLocalSiteID(u"SITE1"_s);
    EXPECT_EQ(c.counters.nextBillSynchID(), 8);
    c.counters.SetBillingDetailsSynchID(100);
    EXPECT_EQ(c.counters.nextBillSynchID(), 9);
    c.counters.SetBillingDetailsSynchID(101);
    EXPECT_EQ(c.store.stamps, (std::vector<QString>{u"100:8:SITE1"_s, u"101:9:SITE1"_s}));
    EXPECT_EQ(c.store.rows[u"BSID"_s], 9);
    EXPECT_EQ(c.counters.nextAccountUpdateSynchID(), 1);
    EXPECT_EQ(c.store.rows[u"CAUSID"_s], 1);
}

TEST(SynchCounters, AFailedStoreIsReportedAndTheCounterKeepsItsNewValue)
{
    Counters c;
    c.counters.LoadLocalSynchID();
    c.store.failWrites = true;
    EXPECT_FALSE(c.counters.nextBillSynchID()) << "the change it belongs to learns of the failure";
    EXPECT_EQ(c.counters.gBSID(), 1);
    EXPECT_EQ(c.reports, QStringList{u"disk full"_s});
    c.store.failWrites = false;
    EXPECT_EQ(c.counters.nextBillSynchID(), 2); // never the same number twice in a run
    EXPECT_EQ(c.store.rows[u"BSID"_s], 2);
}

TEST(SynchCounters, ACounterAtItsEndStaysThereAndSaysSo)
{
    Counters c;
    c.store.rows = {{u"BSID"_s, 2147483647}};
    c.counters.LoadLocalSynchID();
    EXPECT_EQ(c.counters.nextBillSynchID(), 2147483647);
    EXPECT_EQ(c.reports.size(), 1);
}

} // namespace
} // namespace ov
