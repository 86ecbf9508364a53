#include "server/host/timers/DatabaseFileWatch.h"

#include "server/services/KeptJournal.h"
#include "tests/support/BillingFixture.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>

namespace ov {
namespace {

using test::BillingFixture;

// The database file renamed away between two minutes, just before a bill's
// finish: the finish is kept in the journal for the next start, and nothing of
// it goes into the file the server still holds open, which nobody reads again.
TEST(DatabaseFileWatch, AFinishAfterTheDatabaseFileMovedAwayIsKeptNotWrittenIntoIt)
{
    BillingFixture f(3);
    const QString database = f.folder.file("ov2004.mdb");
    const QString journal = f.keepWritesInJournal();
    DatabaseFileWatch watch(f.context, *f.db->cnn, *f.storeHold);
    const auto console = f.console();
    f.openShift();
    f.addCustomer("ann", 100);
    f.station("pc1");
    ASSERT_TRUE(f.logOn("pc1", "ann", 5.0));
    f.minutes(2);
    const std::int32_t id = f.billOf("pc1")->BillId();
    const QString row = QStringLiteral(" FROM Billing WHERE bID = %1").arg(id);
    ASSERT_TRUE(f.context.keptWrites.empty());

    ASSERT_TRUE(QFile::rename(database, f.folder.file("away.mdb")));
    f.hub->Item("pc1")->logoffUser();

    EXPECT_EQ(f.count("SELECT bIsBill" + row), 0) << "the finish went into the file that left its path";
    EXPECT_EQ(f.money("SELECT cTotalAmount FROM Customers WHERE cID = 'ann'"), Currency());
    const Expected<KeptJournal::Contents> kept = KeptJournal::read(journal);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(std::any_of(kept->writes.begin(), kept->writes.end(), [](const KeptWrite& w) { return !w.replaceable; }))
        << "the finish is in the journal";
    const QStringList alerts = console->callsOf(QStringLiteral("ServerAlert"));
    ASSERT_EQ(alerts.size(), 1) << "the console is told once";
    EXPECT_TRUE(alerts.front().contains(QStringLiteral("is gone (deleted or renamed)")));
    EXPECT_TRUE(watch.check()) << "the hold is the watch's own";
    EXPECT_EQ(console->callsOf(QStringLiteral("ServerAlert")).size(), 1);
}

// A bill's row gone from the file the server holds (a backup copied over it,
// or the row deleted from outside) before the bill's next minute and its
// finish: both are kept in the journal, never dropped; the consoles are told
// once, and a logon is refused while the store is not the one the bills were
// written to.
TEST(DatabaseFileWatch, AMoneyWriteThatFindsItsBillsRowGoneIsKeptAndTheStoreHeld)
{
    BillingFixture f(3);
    const QString journal = f.keepWritesInJournal();
    DatabaseFileWatch watch(f.context, *f.db->cnn, *f.storeHold);
    const auto console = f.console();
    f.openShift();
    f.addCustomer("ann", 100);
    f.addCustomer("bob", 100);
    f.station("pc1");
    f.station("pc2");
    ASSERT_TRUE(f.logOn("pc1", "ann", 5.0));
    f.minutes(2);
    const std::int32_t id = f.billOf("pc1")->BillId();
    ASSERT_TRUE(f.db->cnn->executeScript(QStringLiteral("DELETE FROM BillingDetails; DELETE FROM Billing")));

    f.minutes(1);
    f.hub->Item("pc1")->logoffUser();

    const Expected<KeptJournal::Contents> kept = KeptJournal::read(journal);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(std::any_of(kept->writes.begin(), kept->writes.end(), [](const KeptWrite& w) { return w.replaceable; }))
        << "the minute is in the journal";
    EXPECT_TRUE(std::any_of(kept->writes.begin(), kept->writes.end(), [](const KeptWrite& w) { return !w.replaceable; }))
        << "the finish is in the journal";
    EXPECT_FALSE(f.context.keptWrites.empty());
    const QStringList alerts = console->callsOf(QStringLiteral("ServerAlert"));
    ASSERT_EQ(alerts.size(), 1) << "the console is told once";
    EXPECT_TRUE(alerts.front().contains(QStringLiteral("The bill %1 is not in the database.").arg(id)))
        << alerts.front().toStdString();
    EXPECT_FALSE(f.logOn("pc2", "bob", 5.0)) << "a logon goes into a store that lost the bills";
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM Billing"), 0);
}

} // namespace
} // namespace ov
