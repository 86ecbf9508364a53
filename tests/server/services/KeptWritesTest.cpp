#include "server/services/KeptJournal.h"
#include "server/services/KeptWrites.h"
#include "server/services/StoreHold.h"
#include "server/sessions/ServerContext.h"
#include "tests/support/FakeHubStore.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <algorithm>

namespace ov {
namespace {

using namespace Qt::StringLiterals;

const Failure Locked{5, u"Orvane.Connection"_s, u"database is locked"_s};
const Failure NoRow{3021, u"Billing"_s, u"No row of that key."_s};

// A store that takes writes or refuses them as locked; the hold is the
// store's switch as the kept writes turn it. A write's data is its text.
struct FakeStore : StoreHold, KeptWriteTarget {
    bool takesWrites = true;
    // Set: the store refuses every write after this many more.
    std::optional<int> writesBeforeLock;
    bool held = false;
    bool openChange = false;
    QStringList written;
    int tries = 0;

    bool cannotWrite(const Failure& failure) const override { return failure.code == Locked.code; }
    void hold(const Failure&) override { held = true; }
    void release() override { held = false; }
    bool changeOpen() const override { return openChange; }
    Expected<void> write(const KeptWrite& write) override
    {
        const QString what = QString::fromUtf8(write.data);
        return take(what, faulty.contains(what) ? std::optional<Failure>(NoRow) : std::nullopt);
    }
    QStringList faulty;

    Expected<void> take(const QString& what, const std::optional<Failure>& ownFault)
    {
        ++tries;
        if (writesBeforeLock && (*writesBeforeLock)-- <= 0)
            takesWrites = false;
        if (!takesWrites)
            return Unexpected(Locked);
        if (ownFault)
            return Unexpected(*ownFault);
        written << what;
        return {};
    }
};

struct KeptFixture : ::testing::Test {
    ServerContext context;
    test::FakeHubStore log;
    FakeStore store;
    KeptWrites& kept = context.keptWrites;

    KeptFixture()
    {
        context.store = &log;
        context.storeHold = &store;
    }

    KeptWrite bill(const QString& key, const QString& what, bool running = false,
                   std::optional<Failure> ownFault = std::nullopt)
    {
        if (ownFault)
            store.faulty << what;
        KeptWrite write;
        write.key = key;
        write.source = u"PC1"_s;
        write.what = what;
        write.replaceable = running;
        write.data = what.toUtf8();
        write.target = &store;
        return write;
    }

    bool logged(const QString& part) const
    {
        return std::any_of(log.log.begin(), log.log.end(), [&](const auto& row) { return row.text.contains(part); });
    }
};

TEST_F(KeptFixture, AStoreThatTakesTheWriteGetsItAtOnceAndNothingIsKept)
{
    EXPECT_TRUE(kept.write(bill(u"1"_s, u"bill 1"_s)));
    EXPECT_EQ(store.written, QStringList{u"bill 1"_s});
    EXPECT_TRUE(kept.empty());
    EXPECT_FALSE(store.held);
    EXPECT_TRUE(log.log.empty());
}

// Once one write found the store locked, the next ones wait behind it without
// trying the store; the retry writes them in the order they came.
TEST_F(KeptFixture, WritesTheStoreRefusesAreKeptAndWrittenInTheirOrderOnceItTakesWrites)
{
    store.takesWrites = false;
    EXPECT_TRUE(kept.write(bill(u"1"_s, u"bill 1 finished"_s)));
    EXPECT_TRUE(store.held);
    EXPECT_EQ(store.tries, 1);
    EXPECT_TRUE(kept.write(bill(u"2"_s, u"bill 2 finished"_s)));
    EXPECT_TRUE(kept.write(bill(u"3"_s, u"bill 3 finished"_s)));
    EXPECT_EQ(store.tries, 1);
    EXPECT_EQ(kept.size(), 3u);
    EXPECT_TRUE(store.written.isEmpty());
    EXPECT_TRUE(logged(u"bill 2 finished could not be written (it waits behind the money kept before it: database is "
                       u"locked: another connection to the database file (another program's, or a page's) held its "
                       u"write lock past the server's wait for it)"_s));

    EXPECT_FALSE(kept.retry()); // still locked: all kept, held again
    EXPECT_EQ(kept.size(), 3u);
    EXPECT_TRUE(store.held);

    store.takesWrites = true;
    EXPECT_TRUE(kept.retry());
    EXPECT_EQ(store.written, (QStringList{u"bill 1 finished"_s, u"bill 2 finished"_s, u"bill 3 finished"_s}));
    EXPECT_TRUE(kept.empty());
    EXPECT_FALSE(store.held);
    EXPECT_TRUE(logged(u"bill 3 finished is written now."_s));

    EXPECT_TRUE(kept.write(bill(u"4"_s, u"bill 4 finished"_s))); // straight through again
    EXPECT_EQ(store.written.last(), u"bill 4 finished"_s);
    EXPECT_TRUE(kept.empty());
}

// A retry that meets the lock again half-way keeps the rest, in order.
TEST_F(KeptFixture, ARetryStoppedHalfWayKeepsTheRestInOrder)
{
    store.takesWrites = false;
    for (const QString& key : {u"1"_s, u"2"_s, u"3"_s})
        ASSERT_TRUE(kept.write(bill(key, u"bill "_s + key)));
    store.takesWrites = true;
    store.writesBeforeLock = 1;
    EXPECT_FALSE(kept.retry());
    EXPECT_EQ(store.written, QStringList{u"bill 1"_s});
    EXPECT_EQ(kept.unwritten(), (QStringList{u"bill 2"_s, u"bill 3"_s}));
    EXPECT_TRUE(store.held);

    store.writesBeforeLock.reset();
    store.takesWrites = true;
    EXPECT_TRUE(kept.retry());
    EXPECT_EQ(store.written, (QStringList{u"bill 1"_s, u"bill 2"_s, u"bill 3"_s}));
}

// A running bill's later minute takes the place of its earlier one while it
// waits, but never moves before a write of the same bill that came between.
TEST_F(KeptFixture, ALaterMinuteOfARunningBillReplacesTheWaitingOneButNeverOvertakesItsFinish)
{
    store.takesWrites = false;
    ASSERT_TRUE(kept.write(bill(u"1"_s, u"bill 1: 5 minutes"_s, true)));
    ASSERT_TRUE(kept.write(bill(u"2"_s, u"bill 2: 3 minutes"_s, true)));
    ASSERT_TRUE(kept.write(bill(u"1"_s, u"bill 1: 6 minutes"_s, true)));
    EXPECT_EQ(kept.size(), 2u);
    ASSERT_TRUE(kept.write(bill(u"1"_s, u"bill 1: finished at 6 minutes"_s)));
    ASSERT_TRUE(kept.write(bill(u"1"_s, u"bill 1: 7 minutes"_s, true)));
    EXPECT_EQ(kept.size(), 4u);

    store.takesWrites = true;
    ASSERT_TRUE(kept.retry());
    EXPECT_EQ(store.written, (QStringList{u"bill 1: 6 minutes"_s, u"bill 2: 3 minutes"_s,
                                          u"bill 1: finished at 6 minutes"_s, u"bill 1: 7 minutes"_s}));
}

// A write refused for any reason, not only the store's (its row gone, a
// constraint or a trigger another program left) is kept and said, and never
// given up: what came after it waits behind it, in order, until it is written.
TEST_F(KeptFixture, AWriteRefusedForAnyReasonIsKeptAndNeverGivenUp)
{
    ASSERT_TRUE(kept.write(bill(u"1"_s, u"bill 1"_s, false, NoRow)));
    EXPECT_EQ(kept.size(), 1u);
    EXPECT_TRUE(store.held);
    EXPECT_TRUE(logged(u"bill 1 could not be written (No row of that key.); it is kept"_s));
    ASSERT_TRUE(kept.write(bill(u"2"_s, u"bill 2"_s)));
    EXPECT_TRUE(logged(u"bill 2 could not be written (it waits behind the money kept before it: No row of that key.)"_s))
        << "the reason is its own, not another bill's";

    EXPECT_FALSE(kept.retry());
    EXPECT_TRUE(store.written.isEmpty());
    EXPECT_EQ(kept.size(), 2u);
    EXPECT_FALSE(logged(u"given up"_s));

    store.faulty.clear();
    EXPECT_TRUE(kept.retry());
    EXPECT_EQ(store.written, (QStringList{u"bill 1"_s, u"bill 2"_s}));
}

// Kept writes are never written as part of another change that may still fail.
TEST_F(KeptFixture, NoRetryInsideAnOpenChange)
{
    store.takesWrites = false;
    ASSERT_TRUE(kept.write(bill(u"1"_s, u"bill 1"_s)));
    store.takesWrites = true;
    store.openChange = true;
    EXPECT_FALSE(kept.retry());
    EXPECT_TRUE(store.written.isEmpty());
    EXPECT_TRUE(store.held);
    store.openChange = false;
    EXPECT_TRUE(kept.retry());
    EXPECT_EQ(store.written, QStringList{u"bill 1"_s});
}

// The second's call retries only while something waits.
TEST_F(KeptFixture, TheSecondRetriesWhatWaits)
{
    kept.second();
    EXPECT_EQ(store.tries, 0);
    store.takesWrites = false;
    ASSERT_TRUE(kept.write(bill(u"1"_s, u"bill 1"_s)));
    store.takesWrites = true;
    for (int i = 0; i < 100 && !kept.empty(); ++i) {
        kept.second();
        if (!kept.empty())
            QThread::msleep(KeptWrites::RetryMs / 20);
    }
    EXPECT_TRUE(kept.empty());
    EXPECT_EQ(store.written, QStringList{u"bill 1"_s});
}

// At the stop the desk reads every bill still unwritten, each once, as its last write has it.
TEST_F(KeptFixture, WhatIsUnwrittenAtTheStopIsSaidInFullOnStandardError)
{
    store.takesWrites = false;
    ASSERT_TRUE(kept.write(bill(u"1"_s, u"The bill 1 (customer ann, station PC1, 11 minutes, amount 1.5, running)"_s, true)));
    ASSERT_TRUE(kept.write(bill(u"2"_s, u"The bill 2 (customer bob, station PC2, 3 minutes, amount 1, left open)"_s)));
    ASSERT_TRUE(kept.write(bill(u"1"_s, u"The bill 1 (customer ann, station PC1, 11 minutes, amount 1.5, closed)"_s)));
    ::testing::internal::CaptureStderr();
    kept.reportUnwritten();
    const QString said = QString::fromStdString(::testing::internal::GetCapturedStderr());
    const QStringList lines = said.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << said.toStdString();
    EXPECT_TRUE(lines[0].startsWith(u"The bill 2 (customer bob, station PC2, 3 minutes, amount 1, left open) was not written"_s));
    EXPECT_TRUE(lines[1].startsWith(u"The bill 1 (customer ann, station PC1, 11 minutes, amount 1.5, closed) was not written"_s));
    EXPECT_TRUE(lines[1].contains(u"database is locked"_s));
    EXPECT_TRUE(lines[1].contains(u"Enter it at the desk"_s)) << "without a journal, memory was all";
}

// --- The journal: what is kept is on disk at once ---

QStringList textsOf(const std::vector<KeptWrite>& writes)
{
    QStringList texts;
    for (const KeptWrite& write : writes)
        texts << QString::fromUtf8(write.data);
    return texts;
}

// Files of this process grow no further than `bytes` while it lives: a write
// beyond fails (EFBIG) rather than ending the process.
struct FileSizeLimit {
    rlimit before{};
    void (*handler)(int) = nullptr;

    explicit FileSizeLimit(qint64 bytes)
    {
        handler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &before);
        rlimit limit = before;
        limit.rlim_cur = rlim_t(bytes);
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, handler);
    }
};

struct JournalFixture : KeptFixture {
    test::TempFolder folder;
    QString path = KeptJournal::pathFor(folder.file(u"ov2004.mdb"_s));

    JournalFixture() { kept.setJournal(path); }

    std::vector<KeptWrite> onDisk() const
    {
        const Expected<KeptJournal::Contents> contents = KeptJournal::read(path);
        EXPECT_TRUE(contents) << (contents ? std::string() : contents.error().toString().toStdString());
        EXPECT_EQ(contents ? contents->droppedBytes : -1, 0);
        return contents ? contents->writes : std::vector<KeptWrite>();
    }
};

// Each write is in the file when write() returns (before the station hears of
// it), the later minute of a bill too; the file is emptied once all are written.
TEST_F(JournalFixture, EveryKeptWriteIsOnDiskAtOnceAndTheFileIsEmptiedOnceAllAreWritten)
{
    EXPECT_TRUE(kept.write(bill(u"1"_s, u"bill 1"_s)));
    EXPECT_FALSE(QFile::exists(path)) << "nothing was kept";

    store.takesWrites = false;
    ASSERT_TRUE(kept.write(bill(u"1"_s, u"bill 1: 5 minutes"_s, true)));
    EXPECT_EQ(textsOf(onDisk()), QStringList{u"bill 1: 5 minutes"_s});
    ASSERT_TRUE(kept.write(bill(u"2"_s, u"bill 2 finished"_s)));
    ASSERT_TRUE(kept.write(bill(u"1"_s, u"bill 1: 6 minutes"_s, true)));
    const std::vector<KeptWrite> written = onDisk();
    EXPECT_EQ(textsOf(written), (QStringList{u"bill 1: 5 minutes"_s, u"bill 2 finished"_s, u"bill 1: 6 minutes"_s}));
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[1].key, u"2"_s);
    EXPECT_EQ(written[1].what, u"bill 2 finished"_s);
    EXPECT_FALSE(written[1].replaceable);
    EXPECT_TRUE(written[2].replaceable);
    EXPECT_EQ(written[1].reason, u"it waits behind the money kept before it: database is locked: another connection to "
                                 u"the database file (another program's, or a page's) held its write lock past the "
                                 u"server's wait for it"_s);
    EXPECT_TRUE(written[1].keptAt.isValid());

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0660u);

    store.takesWrites = true;
    EXPECT_TRUE(kept.retry());
    EXPECT_TRUE(onDisk().empty());
    EXPECT_FALSE(kept.journal()->holdsWrites());
}

// A write whose caller is answered only once it is on disk (a desk payment
// while the database is compacted) is in the file when keepDurably returns,
// behind what waits, without trying the store; it is written in its order.
TEST_F(JournalFixture, AWriteKeptDurablyIsOnDiskBeforeItIsAnsweredAndWrittenInItsOrder)
{
    store.takesWrites = false;
    ASSERT_TRUE(kept.write(bill(u"1"_s, u"bill 1: 5 minutes"_s, true)));
    ASSERT_TRUE(kept.keepDurably(bill(u"7"_s, u"payment 7"_s), Locked));
    EXPECT_EQ(textsOf(onDisk()), (QStringList{u"bill 1: 5 minutes"_s, u"payment 7"_s}));
    EXPECT_EQ(store.tries, 1) << "only the bill's write tried the store";
    ASSERT_TRUE(kept.write(bill(u"1"_s, u"bill 1: 6 minutes"_s, true)));
    EXPECT_EQ(textsOf(onDisk()), (QStringList{u"bill 1: 5 minutes"_s, u"payment 7"_s, u"bill 1: 6 minutes"_s}));

    // The bill's later minute takes its earlier one's place; the payment, of a key of its own, stays.
    store.takesWrites = true;
    ASSERT_TRUE(kept.retry());
    EXPECT_EQ(store.written, (QStringList{u"bill 1: 6 minutes"_s, u"payment 7"_s}));
    EXPECT_TRUE(onDisk().empty());
}

// A store held by nothing else: the durable write alone holds it until written.
TEST_F(JournalFixture, AWriteKeptDurablyAloneHoldsTheStoreUntilItIsWritten)
{
    ASSERT_TRUE(kept.keepDurably(bill(u"7"_s, u"payment 7"_s), Locked));
    EXPECT_TRUE(store.held);
    EXPECT_EQ(store.tries, 0);
    EXPECT_TRUE(logged(u"payment 7 could not be written"_s));
    ASSERT_TRUE(kept.retry());
    EXPECT_EQ(store.written, QStringList{u"payment 7"_s});
    EXPECT_FALSE(store.held);
}

// Without a file to keep it in, nothing is kept and the failure says why:
// the caller is told nothing was taken, and nothing of it is written later.
TEST_F(KeptFixture, AWriteThatMustBeOnDiskIsNotKeptWithoutAJournal)
{
    const Expected<void> keptNow = kept.keepDurably(bill(u"7"_s, u"payment 7"_s), Locked);
    ASSERT_FALSE(keptNow);
    EXPECT_TRUE(keptNow.error().description.contains(u"no journal"_s)) << keptNow.error().description.toStdString();
    EXPECT_TRUE(kept.empty());
    EXPECT_FALSE(store.held);
    EXPECT_TRUE(kept.retry());
    EXPECT_TRUE(store.written.isEmpty());
}

// A stop with writes waiting names the file they stay in.
TEST_F(JournalFixture, AStopWithWritesWaitingSaysTheyStayInTheFile)
{
    store.takesWrites = false;
    ASSERT_TRUE(kept.write(bill(u"1"_s, u"The bill 1 (customer ann, closed)"_s)));
    ::testing::internal::CaptureStderr();
    kept.reportUnwritten();
    const QString said = QString::fromStdString(::testing::internal::GetCapturedStderr());
    EXPECT_TRUE(said.contains(u"The bill 1 (customer ann, closed) was not written"_s)) << said.toStdString();
    EXPECT_TRUE(said.contains(u"It is kept in "_s + path)) << said.toStdString();
    EXPECT_FALSE(said.contains(u"Enter it at the desk"_s)) << said.toStdString();
    EXPECT_TRUE(QFile::exists(path));
}

// What the next start does with the file: the writes in their order, a later
// state of a waiting running bill in the place of the earlier one, never
// before a write of the same bill that came between.
TEST_F(JournalFixture, TheNextRunWritesTheFileInItsOrderTheLastStateOfARunningBillWinning)
{
    store.takesWrites = false;
    for (const auto& [key, what, running] :
         {std::tuple{u"1"_s, u"bill 1: 5 minutes"_s, true}, std::tuple{u"2"_s, u"bill 2: 3 minutes"_s, true},
          std::tuple{u"1"_s, u"bill 1: 6 minutes"_s, true}, std::tuple{u"1"_s, u"bill 1 finished"_s, false},
          std::tuple{u"2"_s, u"bill 2: 4 minutes"_s, true}, std::tuple{u"3"_s, u"bill 3 finished"_s, false}})
        ASSERT_TRUE(kept.write(bill(key, what, running)));

    ServerContext next;
    FakeStore nextStore;
    next.storeHold = &nextStore;
    next.store = &log;
    next.keptWrites.setJournal(path);
    EXPECT_TRUE(next.keptWrites.resume(onDisk(), nextStore));
    EXPECT_EQ(nextStore.written, (QStringList{u"bill 1: 6 minutes"_s, u"bill 2: 4 minutes"_s, u"bill 1 finished"_s,
                                              u"bill 3 finished"_s}));
    EXPECT_TRUE(onDisk().empty());
    EXPECT_TRUE(logged(u"bill 3 finished is written now. It was kept from "_s));
}

// A store that still takes nothing at the next start keeps the file as it was.
TEST_F(JournalFixture, ANextRunWhoseStoreTakesNothingLeavesTheFile)
{
    store.takesWrites = false;
    ASSERT_TRUE(kept.write(bill(u"1"_s, u"bill 1 finished"_s)));
    ServerContext next;
    FakeStore nextStore;
    nextStore.takesWrites = false;
    next.storeHold = &nextStore;
    next.store = &log;
    next.keptWrites.setJournal(path);
    EXPECT_FALSE(next.keptWrites.resume(onDisk(), nextStore));
    EXPECT_EQ(textsOf(onDisk()), QStringList{u"bill 1 finished"_s});
}

// A power cut while a record was written leaves part of it: every whole record
// before it counts, the cut one (its station was never told) does not.
TEST_F(JournalFixture, ARecordCutOffByAPowerCutIsDroppedAndTheWholeOnesBeforeItCount)
{
    store.takesWrites = false;
    ASSERT_TRUE(kept.write(bill(u"1"_s, u"bill 1 finished"_s)));
    ASSERT_TRUE(kept.write(bill(u"2"_s, u"bill 2 finished"_s)));
    const qint64 whole = QFileInfo(path).size();
    ASSERT_TRUE(kept.write(bill(u"3"_s, u"bill 3 finished"_s)));
    const qint64 full = QFileInfo(path).size();
    const qint64 last = full - whole;
    for (const qint64 cut : {qint64(1), qint64(4), qint64(8), qint64(9), last / 2, last - 1}) {
        SCOPED_TRACE(cut);
        QFile copy(path);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        const QByteArray bytes = copy.readAll();
        copy.close();
        const QString torn = folder.file(u"torn"_s);
        QFile out(torn);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes.left(whole + cut));
        out.close();
        const Expected<KeptJournal::Contents> contents = KeptJournal::read(torn);
        ASSERT_TRUE(contents);
        EXPECT_EQ(textsOf(contents->writes), (QStringList{u"bill 1 finished"_s, u"bill 2 finished"_s}));
        EXPECT_EQ(contents->droppedBytes, cut);
    }
}

// A record whose bytes changed (its checksum does not match) ends what counts.
TEST_F(JournalFixture, ARecordWhoseBytesChangedIsNotTaken)
{
    store.takesWrites = false;
    ASSERT_TRUE(kept.write(bill(u"1"_s, u"bill 1 finished"_s)));
    const qint64 whole = QFileInfo(path).size();
    ASSERT_TRUE(kept.write(bill(u"2"_s, u"bill 2 finished"_s)));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    bytes[bytes.size() - 3] = static_cast<char>(bytes[bytes.size() - 3] ^ 0x20);
    ASSERT_TRUE(file.seek(0));
    file.write(bytes);
    file.close();
    const Expected<KeptJournal::Contents> contents = KeptJournal::read(path);
    ASSERT_TRUE(contents);
    EXPECT_EQ(textsOf(contents->writes), QStringList{u"bill 1 finished"_s});
    EXPECT_EQ(contents->droppedBytes, bytes.size() - whole);
}

// The file cannot grow past its size (a disk that failed, a limit): each
// bill is said at the stop where it is, in the journal as its last write, in
// the journal only as an earlier state, or nowhere but at the desk.
TEST_F(JournalFixture, TheStopSaysOfEachBillWhereItIsKept)
{
    store.takesWrites = false;
    ASSERT_TRUE(kept.write(bill(u"1"_s, u"The bill 1 (5 minutes, running)"_s, true)));
    ASSERT_TRUE(kept.write(bill(u"2"_s, u"The bill 2 (3 minutes, closed)"_s)));
    {
        const FileSizeLimit limit(QFileInfo(path).size());
        // Longer than the state it replaces: neither the file nor one made
        // afresh from what waits can take it.
        ASSERT_TRUE(kept.write(bill(u"1"_s, u"The bill 1 (16 minutes, running)"_s, true)));
        ASSERT_TRUE(kept.write(bill(u"3"_s, u"The bill 3 (2 minutes, closed)"_s)));
    }
    EXPECT_TRUE(logged(u"The bill 3 (2 minutes, closed) is kept in memory only"_s));
    ::testing::internal::CaptureStderr();
    kept.reportUnwritten();
    const QStringList lines = QString::fromStdString(::testing::internal::GetCapturedStderr()).split(u'\n');
    const auto lineOf = [&](const QString& start) {
        const auto it = std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(start); });
        return it == lines.end() ? QString() : *it;
    };
    const QString kept2 = lineOf(u"The bill 2 (3 minutes, closed) was not written"_s);
    EXPECT_TRUE(kept2.endsWith(u"It is kept in "_s + path + u" and written when the server starts again."_s)) << kept2.toStdString();
    const QString kept1 = lineOf(u"The bill 1 (16 minutes, running) was not written"_s);
    EXPECT_TRUE(kept1.endsWith(path + u" holds it only as it stood before: The bill 1 (5 minutes, running); the next "
                                      u"start writes that. What goes beyond it is in neither the store nor that file: "
                                      u"enter that at the desk."_s))
        << kept1.toStdString();
    const QString kept3 = lineOf(u"The bill 3 (2 minutes, closed) was not written"_s);
    EXPECT_TRUE(kept3.endsWith(u"Enter it at the desk."_s)) << kept3.toStdString();
    EXPECT_EQ(textsOf(onDisk()), (QStringList{u"The bill 1 (5 minutes, running)"_s, u"The bill 2 (3 minutes, closed)"_s}));
    const Expected<KeptJournal::Contents> contents = KeptJournal::read(path);
    ASSERT_TRUE(contents);
    EXPECT_TRUE(contents->lostWrites) << "the next start says that not every write is in it";
}

// A file that takes no more (a full disk past the room set aside, here a
// limit of its size) is made afresh from what waits: a running bill's older
// states give their room back, so every bill's last state is on disk however
// many minutes go by, and nothing is kept in memory only.
TEST_F(JournalFixture, AFullFileIsMadeAfreshFromWhatWaitsSoEveryBillKeepsItsLastState)
{
    store.takesWrites = false;
    for (int n = 1; n <= 3; ++n)
        ASSERT_TRUE(kept.write(bill(QString::number(n), u"bill %1: 10 minutes"_s.arg(n), true)));
    ASSERT_TRUE(kept.write(bill(u"4"_s, u"bill 4: finished at 10 minutes"_s)));
    {
        const FileSizeLimit limit(QFileInfo(path).size() + 200);
        for (int minute = 11; minute <= 100; ++minute)
            for (int n = 1; n <= 3; ++n)
                ASSERT_TRUE(kept.write(bill(QString::number(n), u"bill %1: %2 minutes"_s.arg(n).arg(minute), true)));
    }
    EXPECT_FALSE(logged(u"kept in memory only"_s));
    const QStringList last{u"bill 1: 100 minutes"_s, u"bill 2: 100 minutes"_s, u"bill 3: 100 minutes"_s,
                           u"bill 4: finished at 10 minutes"_s};
    QStringList onDiskLast;
    for (const KeptWrite& write : onDisk())
        onDiskLast << QString::fromUtf8(write.data);
    for (const QString& each : last)
        EXPECT_TRUE(onDiskLast.contains(each)) << each.toStdString();
    EXPECT_FALSE(KeptJournal::read(path)->lostWrites);

    // What the next start makes of it: each bill once, as it last stood.
    KeptWrites next(context);
    store.takesWrites = true;
    context.storeHold->release();
    ASSERT_TRUE(next.resume(onDisk(), store));
    EXPECT_EQ(store.written, (QStringList{u"bill 1: 100 minutes"_s, u"bill 2: 100 minutes"_s, u"bill 3: 100 minutes"_s,
                                          u"bill 4: finished at 10 minutes"_s}));
}

// Records appended since the file was made take half its room: the file is
// made afresh from what waits, so a bill's older states give their room back
// before the room runs out (a full disk never takes more than it).
TEST_F(JournalFixture, HalfTheRoomUsedTheFileIsMadeAfreshFromWhatWaits)
{
    store.takesWrites = false;
    const QByteArray large(KeptJournal::RoomBytes / 16, 'x'); // a few records fill half the room
    const auto running = [&](int n, int minute) {
        KeptWrite write = bill(QString::number(n), u"bill %1: %2 minutes"_s.arg(n).arg(minute), true);
        write.data = u"bill %1: %2 minutes"_s.arg(n).arg(minute).toUtf8() + '|' + large;
        return write;
    };
    for (int minute = 1; minute <= 12; ++minute)
        for (int n = 1; n <= 2; ++n)
            ASSERT_TRUE(kept.write(running(n, minute)));
    EXPECT_LT(QFileInfo(path).size(), KeptJournal::RoomBytes / 2 + 2 * (large.size() + 200))
        << "twenty-four records of a sixteenth of the room each were never all in it";
    QStringList heads;
    for (const KeptWrite& write : onDisk())
        heads << QString::fromUtf8(write.data.left(write.data.indexOf('|')));
    EXPECT_TRUE(heads.contains(u"bill 1: 12 minutes"_s)) << heads.join(u", "_s).toStdString();
    EXPECT_TRUE(heads.contains(u"bill 2: 12 minutes"_s)) << heads.join(u", "_s).toStdString();
}

} // namespace
} // namespace ov
