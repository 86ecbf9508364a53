// The start's replay of the kept money against a real store: damage in the
// journal loses only itself, a journal left after its writes sets no bill
// back, and a disk that fills still takes kept money.
#include "server/host/maintenance/KeptWritesReplay.h"

#include "server/services/KeptJournal.h"
#include "tests/support/FileBytes.h"
#include "tests/support/BillingFixture.h"
#include "tests/support/SmallDisk.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sqlite3.h>

#include <functional>

namespace ov {
namespace {

using test::bytesOf;
using test::writeBytes;

using namespace Qt::StringLiterals;
using test::BillingFixture;

// A text as the records hold it (UTF-16, high byte first).
QByteArray recorded(const QString& text)
{
    QByteArray bytes;
    for (const QChar c : text)
        bytes.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    return bytes;
}

// Three customers at three stations; a minute billed with the store free, one
// more and every logoff while another program holds the write lock: each
// bill's minute and finish are in the journal only.
struct ThreeKeptBills {
    BillingFixture f{3};
    QString journal = f.keepWritesInJournal();
    QStringList shown;
    ConnectionPtr editor;

    ThreeKeptBills()
    {
        f.openShift();
        for (int n = 1; n <= 3; ++n) {
            f.addCustomer(u"c%1"_s.arg(n), 100);
            f.station(u"pc%1"_s.arg(n));
            EXPECT_TRUE(f.logOn(u"pc%1"_s.arg(n), u"c%1"_s.arg(n), 5.0));
        }
        f.minutes(1);
        editor = f.holdWriteLock();
        f.minutes(1);
        for (int n = 1; n <= 3; ++n) {
            shown << f.billOf(u"pc%1"_s.arg(n))->rTotalAmount().toString();
            f.hub->Item(u"pc%1"_s.arg(n))->logoffUser();
        }
        EXPECT_TRUE(editor->executeScript(u"ROLLBACK"_s));
    }

    bool closedAsShown(int n)
    {
        const QString row = u" FROM Billing WHERE bCustomer = 'c%1'"_s.arg(n);
        return f.count(u"SELECT bIsBill"_s + row) == -1 && f.money(u"SELECT bAmount"_s + row).toString() == shown[n - 1]
               && f.money(u"SELECT cTotalAmount FROM Customers WHERE cID = 'c%1'"_s.arg(n)).toString() == shown[n - 1];
    }
    long long storedMinutes(int n)
    {
        return f.count(u"SELECT bdServiceQuantity FROM BillingDetails JOIN Billing ON bdBill = bID WHERE bCustomer = "
                       u"'c%1' AND bdServiceType = 1"_s.arg(n));
    }
};

// The next start in a context of its own (the killed run's queue is gone with it).
struct NextStart {
    ServerContext context;
    explicit NextStart(BillingFixture& f)
    {
        context.store = &*f.context.store;
        context.storeHold = &*f.storeHold;
    }
    std::optional<QString> replay(BillingFixture& f, const QString& journal)
    {
        KeptWritesReplay replay(context, f.billing->keptBills, *f.db->cnn);
        return replay.run(journal);
    }
};

// A store that another program's write lock keeps from every write.
struct LockedStore : KeptWriteTarget {
    Expected<void> write(const KeptWrite&) override
    {
        return Unexpected(Failure{SQLITE_BUSY, u"Orvane.Connection"_s, u"database is locked"_s});
    }
};

// Damage of each kind a power cut or a bad block leaves: every whole record
// is written, the rest set aside in a file the message names (with what its
// records still read), and a later kept write goes into a fresh journal.
TEST(KeptWritesReplay, DamageInTheJournalLosesOnlyItself)
{
    const QByteArray mark = KeptJournal::record(KeptWrite{}).left(4);
    const struct {
        const char* what;
        std::function<QByteArray(const QByteArray&)> damage;
        std::vector<int> closed;
        bool setAside;
        QString reads;
    } cases[] = {
        {"a byte of bill 2's finish changed",
         [&](QByteArray bytes) {
             const QByteArray finish = recorded(u"closed and charged"_s);
             qsizetype at = -1;
             while ((at = bytes.indexOf(finish, at + 1)) >= 0 && !bytes.mid(at - 100, 100).contains(recorded(u"pc2,"_s))) {
             }
             const qsizetype end = at < 0 ? -1 : bytes.indexOf(mark, at);
             bytes[(end < 0 ? bytes.size() : end) - 1] ^= 0x40;
             return bytes;
         },
         {1, 3},
         true,
         u"pc2: The bill 2 (customer c2, station pc2, "_s},
        {"cut inside the first record", [](const QByteArray& bytes) { return bytes.left(40); }, {}, true, QString()},
        {"the header cut", [](const QByteArray& bytes) { return bytes.left(5); }, {}, false, QString()},
        {"the header cut and one byte after", [](const QByteArray& bytes) { return bytes.left(5) + "\x01"; }, {}, true,
         QString()},
        {"the header changed",
         [](QByteArray bytes) {
             bytes[2] ^= 0x11;
             return bytes;
         },
         {1, 2, 3},
         true,
         QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ThreeKeptBills run;
        ASSERT_TRUE(writeBytes(run.journal, c.damage(bytesOf(run.journal))));
        const QByteArray damaged = bytesOf(run.journal);

        NextStart next(run.f);
        ::testing::internal::CaptureStderr();
        const std::optional<QString> failure = next.replay(run.f, run.journal);
        const QString said = QString::fromStdString(::testing::internal::GetCapturedStderr());
        ASSERT_FALSE(failure) << failure->toStdString();
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(run.closedAsShown(n), std::find(c.closed.begin(), c.closed.end(), n) != c.closed.end()) << n;
        const QString aside = run.journal + u"-damaged"_s;
        ASSERT_EQ(QFile::exists(aside), c.setAside);
        if (c.setAside) {
            EXPECT_TRUE(said.contains(u"are set aside in "_s + aside)) << said.toStdString();
            EXPECT_TRUE(damaged.contains(bytesOf(aside)));
        }
        EXPECT_TRUE(c.reads.isEmpty() || said.contains(c.reads)) << said.toStdString();
        EXPECT_FALSE(said.contains(u"cut off as it was written"_s)) << "no guess about the station";

        // A later kept write: in a fresh journal, after whole records only.
        LockedStore locked;
        KeptWrite later;
        later.key = u"9"_s;
        later.what = u"The bill 9"_s;
        later.target = &locked;
        ASSERT_TRUE(next.context.keptWrites.write(later));
        const Expected<KeptJournal::Contents> after = KeptJournal::read(run.journal);
        ASSERT_TRUE(after);
        EXPECT_TRUE(after->damage.empty());
        ASSERT_FALSE(after->writes.empty());
        EXPECT_EQ(after->writes.back().what, u"The bill 9"_s);
    }
}

// A journal left in place after all of it was written (a file that could not
// be removed), then minutes the store took directly: the next start writes
// none of it over the newer minutes, and charges nothing twice.
TEST(KeptWritesReplay, AJournalLeftAfterItsWritesSetsNoBillBack)
{
    BillingFixture f(3);
    const QString journal = f.keepWritesInJournal();
    f.openShift();
    f.addCustomer("ann", 100);
    f.addCustomer("bob", 100);
    f.station("pc1");
    f.station("pc2");
    ASSERT_TRUE(f.logOn("pc1", "ann", 5.0));
    ASSERT_TRUE(f.logOn("pc2", "bob", 5.0));
    ConnectionPtr editor = f.holdWriteLock();
    f.minutes(2);
    f.hub->Item("pc2")->logoffUser();
    const QByteArray left = bytesOf(journal);
    ASSERT_TRUE(editor->executeScript(u"COMMIT"_s));
    ASSERT_TRUE(f.context.keptWrites.retry());
    f.minutes(2); // stored at once
    const QString bill = u" FROM Billing WHERE bCustomer = 'ann'"_s;
    const QString minutes = u"SELECT bdServiceQuantity FROM BillingDetails JOIN Billing ON bdBill = bID WHERE "
                            u"bCustomer = 'ann' AND bdServiceType = 1"_s;
    const long long storedMinutes = f.count(minutes);
    const Currency storedAmount = f.money(u"SELECT bAmount"_s + bill);
    ASSERT_GE(storedMinutes, 4);
    const Currency bobCharged = f.money(u"SELECT cTotalAmount FROM Customers WHERE cID = 'bob'"_s);

    ASSERT_TRUE(writeBytes(journal, left)); // as if it had stayed
    NextStart next(f);
    ::testing::internal::CaptureStderr();
    ASSERT_FALSE(next.replay(f, journal));
    const QString said = QString::fromStdString(::testing::internal::GetCapturedStderr());
    EXPECT_FALSE(said.contains(u"is written now"_s)) << "the store held all of it: nothing reads as a second charge\n"
                                                      << said.toStdString();
    EXPECT_EQ(f.count(minutes), storedMinutes);
    EXPECT_EQ(f.money(u"SELECT bAmount"_s + bill), storedAmount);
    EXPECT_EQ(f.count(u"SELECT bIsBill"_s + bill), 0);
    EXPECT_EQ(f.money(u"SELECT cTotalAmount FROM Customers WHERE cID = 'bob'"_s), bobCharged);
    EXPECT_EQ(f.count(u"SELECT COUNT(*) FROM CustomerAccountUpdates"_s), 1);
    EXPECT_FALSE(KeptJournal(journal).holdsWrites());
}

// A backup copied over the database after three bills were kept: the one
// whose row the file no longer holds as its own is set aside in a file of its
// own and said in full for the desk; the two the file holds are written, and
// the start runs on. A journal none of whose bills the file holds ends the
// start and changes nothing.
TEST(KeptWritesReplay, ABillTheFileDoesNotHoldIsSetAsideForTheDeskAndTheOthersAreWritten)
{
    for (const bool allGone : {false, true}) {
        SCOPED_TRACE(allGone ? "all gone" : "one gone");
        ThreeKeptBills kept;
        BillingFixture& f = kept.f;
        const QString gone = allGone ? u"bCustomer IN ('c1', 'c2', 'c3')"_s : u"bCustomer = 'c2'"_s;
        const ConnectionPtr other = Connection::create(); // another program's
        ASSERT_TRUE(other->open(f.folder.file(u"ov2004.mdb"_s)));
        ASSERT_TRUE(other->executeScript(u"DELETE FROM BillingDetails WHERE bdBill IN (SELECT bID FROM Billing WHERE "
                                         u"%1); DELETE FROM Billing WHERE %1"_s.arg(gone)))
            << other->lastError().toString().toStdString();
        other->close();
        const QByteArray journalBefore = bytesOf(kept.journal);

        NextStart next(f);
        ::testing::internal::CaptureStderr();
        const std::optional<QString> ended = next.replay(f, kept.journal);
        const QString said = QString::fromStdString(::testing::internal::GetCapturedStderr());
        const QString foreign = kept.journal + QLatin1StringView(KeptJournal::ForeignSuffix);
        if (allGone) {
            ASSERT_TRUE(ended);
            EXPECT_TRUE(ended->startsWith(u"None of the bills in %1 is in the database as its own"_s.arg(kept.journal)))
                << ended->toStdString();
            EXPECT_EQ(bytesOf(kept.journal), journalBefore) << "changes nothing";
            EXPECT_FALSE(QFile::exists(foreign));
            continue;
        }
        ASSERT_FALSE(ended) << ended->toStdString();
        EXPECT_TRUE(kept.closedAsShown(1));
        EXPECT_TRUE(kept.closedAsShown(3));
        EXPECT_EQ(f.count(u"SELECT COUNT(*) FROM Billing WHERE bCustomer = 'c2'"_s), 0);
        const Expected<KeptJournal::Contents> setAside = KeptJournal::read(foreign);
        ASSERT_TRUE(setAside) << setAside.error().toString().toStdString();
        ASSERT_FALSE(setAside->writes.empty());
        for (const KeptWrite& write : setAside->writes)
            EXPECT_TRUE(write.what.contains(u"customer c2"_s)) << write.what.toStdString();
        const QString last = setAside->writes.back().what;
        EXPECT_TRUE(last.contains(u"amount "_s + kept.shown[1] + u", closed and charged"_s)) << last.toStdString();
        EXPECT_TRUE(said.contains(last + u": The bill"_s)) << said.toStdString();
        EXPECT_TRUE(said.contains(u"It is not written into this database: it is kept in %1. Enter it at the desk."_s
                                      .arg(foreign)))
            << said.toStdString();
        EXPECT_EQ(said.count(u"Enter it at the desk"_s), 1) << "the bill once, as it last stood";
        EXPECT_FALSE(KeptJournal(kept.journal).holdsWrites());
    }
}

// A run that could not keep a write in the journal (the disk full past its
// room) marks it; the next start says so, writes what it holds, and begins
// the file afresh.
TEST(KeptWritesReplay, AJournalThatCouldNotTakeEveryWriteIsSaidAtTheNextStart)
{
    ThreeKeptBills kept;
    {
        KeptJournal journal(kept.journal);
        journal.markLostWrites();
    }
    ASSERT_TRUE(KeptJournal::read(kept.journal)->lostWrites);
    NextStart next(kept.f);
    ::testing::internal::CaptureStderr();
    ASSERT_FALSE(next.replay(kept.f, kept.journal));
    const QString said = QString::fromStdString(::testing::internal::GetCapturedStderr());
    EXPECT_TRUE(said.contains(u"The last run could not keep every money write in %1"_s.arg(kept.journal)))
        << said.toStdString();
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(kept.closedAsShown(n)) << n;
    EXPECT_FALSE(KeptJournal::read(kept.journal)->lostWrites);
}

// The journal's disk fills up before anything is kept: the room set aside at
// the start takes every minute and finish the store refuses, so that a kill
// loses none of them.
TEST(KeptWritesReplay, ADiskThatFilledUpStillTakesKeptMoney)
{
    BillingFixture f(3);
    const test::SmallDisk disk("48m"); // the journal and its spare set room aside
    if (!disk.mounted())
        GTEST_SKIP() << "this process cannot mount a small file system";
    const QString journal = KeptJournal::pathFor(disk.file(u"ov2004.mdb"_s));
    ASSERT_FALSE(KeptWritesReplay(f.context, f.billing->keptBills, *f.db->cnn).run(journal));
    ASSERT_TRUE(disk.fill());

    f.openShift();
    f.addCustomer("ann", 100);
    f.station("pc1");
    ASSERT_TRUE(f.logOn("pc1", "ann", 5.0));
    ConnectionPtr editor = f.holdWriteLock();
    ::testing::internal::CaptureStderr();
    f.minutes(30);
    const QString shown = f.billOf("pc1")->rTotalAmount().toString();
    f.hub->Item("pc1")->logoffUser();
    const QString said = QString::fromStdString(::testing::internal::GetCapturedStderr());
    EXPECT_FALSE(said.contains(u"kept in memory only"_s)) << said.toStdString();

    const Expected<KeptJournal::Contents> kept = KeptJournal::read(journal);
    ASSERT_TRUE(kept) << kept.error().toString().toStdString();
    ASSERT_GE(kept->writes.size(), 31u) << "every minute and the finish";
    EXPECT_TRUE(kept->writes.back().what.contains(u"amount "_s + shown + u", closed and charged"_s))
        << kept->writes.back().what.toStdString();
    ASSERT_TRUE(editor->executeScript(u"ROLLBACK"_s));
}

} // namespace
} // namespace ov
