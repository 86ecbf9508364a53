// Compaction, backup and restore of the live database: the one connection is
// closed and opened again in place, the live file is only ever replaced by a
// checked copy, and a failure leaves the data as it was.
#include "common/automation/LaterAnswer.h"
#include "common/automation/ManualClock.h"
#include "server/datastore/WriteTurn.h"
#include "server/host/maintenance/DatabaseMaintenance.h"
#include "server/host/maintenance/LeftBills.h"
#include "server/hub/OVWorkstations.h"
#include "server/host/timers/CopyGate.h"
#include "tests/support/BillingFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/StoreFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace ov::test {
namespace {

using namespace Qt::StringLiterals;

const QString Succeeded = u"The database was successfully repaired."_s;
const QString FailedStart = u"The operation failed!\r"_s;

// A compaction or a restore is answered once its copy is in place; this
// thread is the loop, which runs meanwhile.
DispatchResult settled(const DispatchResult& result)
{
    const std::shared_ptr<LaterAnswer> later = result.laterAnswer();
    if (!later)
        return result;
    useQtApplication();
    EXPECT_TRUE(runEventsUntil([&] { return later->settled(); }, 60000));
    return later->settled() ? later->wait() : DispatchResult::failure(0, u"not answered"_s);
}

QString answerOf(const DispatchResult& result)
{
    const DispatchResult answer = settled(result);
    EXPECT_TRUE(answer.ok()) << answer.error().description.toStdString();
    return answer.ok() ? answer.value().asString() : QString();
}

class DatabaseMaintenanceTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        ASSERT_TRUE(QDir(folder.path()).mkpath(u"html/ovm"_s));
        ASSERT_TRUE(QDir(folder.path()).mkpath(u"backups"_s));
    }

    DatabaseMaintenance maintenance() { return DatabaseMaintenance(*db, clock, folder.file(u"html"_s)); }

    QString text(const DispatchResult& result) { return answerOf(result); }

    void addBills(int count)
    {
        for (int i = 0; i < count; ++i)
            exec(u"INSERT INTO Billing (bWsName) VALUES ('PC1')"_s);
    }

    std::int32_t nextBillId()
    {
        exec(u"INSERT INTO Billing (bWsName) VALUES ('next')"_s);
        return db->cnn->lastInsertedKey();
    }

    std::string bills() { return rowsOf(u"SELECT bID, bWsName FROM Billing ORDER BY bID"_s); }

    // A customer whose whole number the pages below add to.
    void addCounted() { exec(u"INSERT INTO Customers (cID, cVI) VALUES ('ann', 0)"_s); }
    static QString addOne() { return u"UPDATE Customers SET cVI = cVI + 1 WHERE cID = 'ann'"_s; }
    std::int32_t counted() { return db->cnn->execute(u"SELECT cVI FROM Customers WHERE cID = 'ann'"_s)->value(0).asLong(); }

    // As a page adds one: a connection of its own, opened for the write and closed after it.
    bool pageAddsOne() const
    {
        ConnectionPtr page = Connection::create();
        page->confineToPage();
        const bool answered = page->open(databaseFile()) && page->executeStatement(addOne());
        page->close();
        return answered;
    }

    // Waits for `event`, seen from another thread, to come about.
    static bool waitFor(const std::function<bool()>& event)
    {
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
             std::chrono::steady_clock::now() < until;) {
            if (event())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    QString backupFile() const { return folder.file(u"backups/"_s + DatabaseMaintenance::backupName(clock.now().date())); }

    ManualClock clock{QDateTime(QDate(2004, 4, 5), QTime(9, 8, 7))};
};

TEST(DatabaseMaintenanceNameTest, YearMonthAndDayWithoutLeadingZeros)
{
    const struct {
        QDate day;
        const char* name;
    } cases[] = {
        {QDate(2004, 4, 5), "ov2004_200445.mdb"},
        {QDate(2004, 11, 12), "ov2004_20041112.mdb"},
        {QDate(2004, 1, 12), "ov2004_2004112.mdb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DatabaseMaintenance::backupName(c.day), QString::fromLatin1(c.name));
}

TEST_F(DatabaseMaintenanceTest, BackupCopiesTheRowsForOwnerAndGroupAndNeverOverwrites)
{
    addBills(3);
    EXPECT_EQ(text(maintenance().BackupDatabase(folder.file(u"backups"_s))), Succeeded);
    ASSERT_TRUE(db->cnn->isOpen());
    addBills(1);
    EXPECT_EQ(text(maintenance().BackupDatabase(folder.file(u"backups"_s))), Succeeded);

    auto first = OVdb::openDatabase(backupFile()).value_or(nullptr);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->MaxBillID(), 3);
    auto second = OVdb::openDatabase(folder.file(u"backups/ov2004_200445_090807.mdb"_s)).value_or(nullptr);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->MaxBillID(), 4);
    EXPECT_EQ(QFileInfo(backupFile()).permissions() & (QFile::ReadOther | QFile::WriteOther), 0);
}

// However the server was started, "backups" is the program folder's; backups
// within one second each get a name of their own.
TEST_F(DatabaseMaintenanceTest, ARelativeFolderIsTheProgramFoldersAndEachBackupWithinASecondGetsItsOwnName)
{
    TempFolder elsewhere;
    ASSERT_TRUE(QDir(elsewhere.path()).mkpath(u"backups"_s));
    const QString started = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    addBills(1);
    QStringList answers;
    for (int i = 0; i < 3; ++i) {
        answers << text(maintenance().BackupDatabase(u"backups"_s));
        addBills(1);
    }
    const QString missing = text(maintenance().BackupDatabase(u"no-such-folder"_s));
    ASSERT_TRUE(QDir::setCurrent(started));
    EXPECT_EQ(answers, QStringList({Succeeded, Succeeded, Succeeded}));
    EXPECT_EQ(QDir(folder.file(u"backups"_s)).entryList(QDir::Files, QDir::Name),
              QStringList({u"ov2004_200445.mdb"_s, u"ov2004_200445_090807.mdb"_s, u"ov2004_200445_090807_2.mdb"_s}));
    EXPECT_TRUE(QDir(elsewhere.file(u"backups"_s)).entryList(QDir::Files).isEmpty());
    auto third = OVdb::openDatabase(folder.file(u"backups/ov2004_200445_090807_2.mdb"_s)).value_or(nullptr);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->MaxBillID(), 3);
    EXPECT_EQ(missing, FailedStart + u"Could not find the folder '"_s + folder.file(u"no-such-folder"_s) + u"'."_s);
}

TEST_F(DatabaseMaintenanceTest, RefusedBackupLocationsFailAndLeaveTheConnectionOpen)
{
    addBills(2);
    for (const QString& location : {folder.file(u"missing"_s), folder.file(u"html"_s), folder.file(u"html/ovm"_s),
                                    folder.file(u"html/../html"_s), QString()}) {
        const QString answer = text(maintenance().BackupDatabase(location));
        EXPECT_TRUE(answer.startsWith(FailedStart)) << location.toStdString() << ": " << answer.toStdString();
        EXPECT_GT(answer.size(), FailedStart.size());
        EXPECT_TRUE(db->cnn->isOpen());
        EXPECT_EQ(db->MaxBillID(), 2);
    }
    EXPECT_TRUE(QDir(folder.file(u"html"_s)).entryList(QDir::Files).isEmpty());
}

// A link at the backup's name, even one that leads to no file yet, is never written through.
TEST_F(DatabaseMaintenanceTest, ABackupIsNeverWrittenThroughALinkAtItsName)
{
    addBills(1);
    ASSERT_TRUE(QDir(folder.path()).mkpath(u"elsewhere"_s));
    ASSERT_TRUE(QFile::link(folder.file(u"elsewhere/copy.mdb"_s), backupFile()));
    const QString answer = text(maintenance().BackupDatabase(folder.file(u"backups"_s)));
    EXPECT_TRUE(answer.startsWith(FailedStart)) << answer.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder.file(u"elsewhere/copy.mdb"_s)));
    EXPECT_TRUE(QFileInfo(backupFile()).isSymLink());
    EXPECT_TRUE(db->cnn->isOpen());
}

TEST_F(DatabaseMaintenanceTest, CompactionKeepsTheRowsAndBillIdsNeverGoBack)
{
    const struct {
        int added;
        int deletedFromTop;
        std::int32_t next;
    } cases[] = {
        {0, 0, 1},     // an empty table starts at 1
        {500, 0, 501}, // on from the highest
        {501, 1, 502}, // bill 501 of 501 deleted: 501 is not handed out again
    };
    for (const auto& c : cases) {
        // Each case on a bill table that never held a row.
        exec(u"DELETE FROM Billing"_s);
        exec(u"DELETE FROM sqlite_sequence WHERE name = 'Billing'"_s);
        addBills(c.added);
        exec(u"DELETE FROM Billing WHERE bID > (SELECT MAX(bID) FROM Billing) - :pCount"_s,
             {{u"pCount"_s, ParameterType::Long, c.deletedFromTop}});
        const std::string before = bills();
        EXPECT_EQ(text(maintenance().CompactRepairDatabase()), Succeeded);
        EXPECT_FALSE(QFileInfo::exists(folder.file(u"ov2004Rep.mdb"_s)));
        EXPECT_EQ(bills(), before);
        EXPECT_EQ(nextBillId(), c.next);
    }
}

TEST_F(DatabaseMaintenanceTest, EveryHolderOfTheConnectionGoesOnWithTheNewFile)
{
    addBills(2);
    Connection& held = *db->cnn;
    ASSERT_EQ(text(maintenance().CompactRepairDatabase()), Succeeded);
    ASSERT_EQ(text(maintenance().RestoreDatabase(databaseFile())), Succeeded);
    auto command = Command::create(db->cnn, u"INSERT INTO Billing (bWsName) VALUES ('held')"_s);
    EXPECT_TRUE(command->execute()) << command->lastError().toString().toStdString();
    EXPECT_EQ(held.lastInsertedKey(), 3);
    EXPECT_EQ(db->MaxBillID(), 3);
}

// Two pages add one to a customer, each through connections of their own,
// while the database is compacted again and again: every addition answered
// as done is in the file, whichever file it was answered on.
TEST_F(DatabaseMaintenanceTest, CompactionsWhilePagesWriteLoseNoAnsweredWrite)
{
    addCounted();
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::atomic<int> refused{0};
    const auto page = [&] {
        while (!stop) {
            ++(pageAddsOne() ? answered : refused);
            // A gap between the pages' connections, as between requests:
            // the compaction is refused while one is open.
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    };
    std::thread first(page);
    std::thread second(page);
    int compacted = 0;
    // A compaction finds a page's connection open now and then and is refused.
    for (int tries = 0; tries < 200 && compacted < 20; ++tries)
        compacted += text(maintenance().CompactRepairDatabase()) == Succeeded ? 1 : 0;
    ASSERT_TRUE(waitFor([&] { return answered > 0; }));
    stop = true;
    first.join();
    second.join();
    EXPECT_GT(compacted, 0);
    EXPECT_EQ(counted(), answered.load()) << refused << " refused, " << compacted << " compacted";
}

// The compacted file comes in the rollback journal's mode, and the first
// connections that open it each switch it to the log's: a page whose switch
// waits for the exclusive lock, holding the lock that keeps every other
// connection out meanwhile, does not wait for the server's writer whose own
// switch waits behind it. Every order of the three is held here: a reader
// keeps the page's switch waiting, the server's connection opens again and
// waits for the page, and only then the reader lets go.
TEST_F(DatabaseMaintenanceTest, APageSwitchingTheCompactedFileLetsTheServerOpenItBehindIt)
{
    addCounted();
    DatabaseMaintenance compacting = maintenance();
    const auto opened = [this] {
        sqlite3* raw = nullptr;
        EXPECT_EQ(sqlite3_open_v2(databaseFile().toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        return std::unique_ptr<sqlite3, int (*)(sqlite3*)>(raw, sqlite3_close_v2);
    };
    const auto firstColumn = [](sqlite3* c, const char* sql, sqlite3_stmt** kept) {
        EXPECT_EQ(sqlite3_prepare_v2(c, sql, -1, kept, nullptr), SQLITE_OK);
        const int rc = sqlite3_step(*kept);
        return rc == SQLITE_ROW ? std::string(reinterpret_cast<const char*>(sqlite3_column_text(*kept, 0)))
                                : "failed: " + std::to_string(rc);
    };
    std::thread page;
    std::thread letGo;
    std::atomic<bool> pageAnswered{false};
    compacting.setCompactionCopy([&](bool copying) {
        if (copying)
            return;
        auto reader = opened();
        sqlite3_stmt* reading = nullptr;
        ASSERT_EQ(firstColumn(reader.get(), "PRAGMA journal_mode", &reading), "delete");
        sqlite3_finalize(reading);
        // The reader's read stays open: the page's switch waits for it.
        ASSERT_EQ(firstColumn(reader.get(), "SELECT cID FROM Customers", &reading), "ann");
        page = std::thread([&] {
            ConnectionPtr c = Connection::create();
            c->confineToPage();
            c->setBusyTimeout(60000);
            pageAnswered = c->open(databaseFile()) && c->executeStatement(addOne());
        });
        // The page holds the lock that lets no connection begin a read: its switch waits.
        auto probe = opened();
        EXPECT_TRUE(waitFor([&] {
            return sqlite3_exec(probe.get(), "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) == SQLITE_BUSY;
        }));
        letGo = std::thread([reading, held = std::move(reader)]() mutable {
            EXPECT_TRUE(waitFor([] { return WriteTurn::serversWaiting() > 0; }));
            sqlite3_finalize(reading);
            held.reset();
        });
    });
    EXPECT_EQ(text(compacting.CompactRepairDatabase()), Succeeded);
    if (letGo.joinable())
        letGo.join();
    if (page.joinable())
        page.join();
    EXPECT_TRUE(pageAnswered);
    ASSERT_TRUE(db->cnn->isOpen());
    EXPECT_EQ(counted(), 1);
}

// A connection that opens the file while it is held waits; once the copy
// has replaced the file, its write goes into the new file, for a compaction
// and for a restore alike.
TEST_F(DatabaseMaintenanceTest, AConnectionOpenedWhileTheFileIsReplacedWritesIntoTheNewFile)
{
    addCounted();
    ASSERT_EQ(text(maintenance().BackupDatabase(folder.file(u"backups"_s))), Succeeded);
    for (const bool compact : {true, false}) {
        const std::int32_t before = compact ? counted() : 0;
        DatabaseMaintenance held = maintenance();
        std::thread writer;
        std::atomic<bool> answered{false};
        held.setWhileHeld([&] {
            writer = std::thread([&] {
                ConnectionPtr c = Connection::create();
                answered = c->open(databaseFile()) && c->executeStatement(addOne());
            });
            // The writer has the old file open and waits for it.
            EXPECT_TRUE(waitFor([] { return WriteTurn::serversWaiting() > 0; }));
        });
        const QString answer = text(compact ? held.CompactRepairDatabase() : held.RestoreDatabase(backupFile()));
        writer.join();
        EXPECT_EQ(answer, Succeeded) << compact;
        EXPECT_TRUE(answered) << compact;
        EXPECT_EQ(counted(), before + 1) << compact;
    }
}

// Another program that opened the file while it was held (and read nothing
// yet) finds the replaced file still held after the compaction: it neither
// writes nor reads it, so it never takes the new file's log for its own.
TEST_F(DatabaseMaintenanceTest, AConnectionThatOpenedTheReplacedFileNeitherWritesNorReadsIt)
{
    addCounted();
    DatabaseMaintenance held = maintenance();
    sqlite3* other = nullptr;
    held.setWhileHeld([&] {
        ASSERT_EQ(sqlite3_open_v2(databaseFile().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    });
    ASSERT_EQ(text(held.CompactRepairDatabase()), Succeeded);
    ASSERT_TRUE(other);
    EXPECT_EQ(sqlite3_exec(other, addOne().toUtf8().constData(), nullptr, nullptr, nullptr) & 0xff, SQLITE_BUSY);
    EXPECT_EQ(sqlite3_exec(other, "SELECT cVI FROM Customers", nullptr, nullptr, nullptr) & 0xff, SQLITE_BUSY);
    sqlite3_close_v2(other);
    EXPECT_EQ(counted(), 0);
    EXPECT_TRUE(pageAddsOne());
    EXPECT_EQ(counted(), 1);
}

// A compaction's copy that a killed process left behind is removed and said,
// never taken for the database; the compaction then goes on.
TEST_F(DatabaseMaintenanceTest, ALeftoverCompactionFileIsRemovedAndSaidAndTheCompactionGoesOn)
{
    addBills(4);
    const std::string before = bills();
    {
        QFile leftover(folder.file(u"ov2004Rep.mdb"_s));
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
        leftover.write("left");
    }
    QStringList said;
    DatabaseMaintenance compacting = maintenance();
    compacting.setSay([&said](const QString& text) { said << text; });
    EXPECT_EQ(text(compacting.CompactRepairDatabase()), Succeeded);
    EXPECT_EQ(bills(), before);
    EXPECT_FALSE(QFileInfo::exists(folder.file(u"ov2004Rep.mdb"_s)));
    const QString ended = u"The compaction of the database ended: "_s + Succeeded;
    ASSERT_EQ(said.size(), 2);
    EXPECT_TRUE(said.front().contains(u"ov2004Rep.mdb that an earlier compaction left unfinished was removed"_s))
        << said.front().toStdString();
    EXPECT_EQ(said.back(), ended);
    EXPECT_EQ(text(compacting.CompactRepairDatabase()), Succeeded);
    EXPECT_EQ(said, QStringList({said.front(), ended, ended})) << "nothing left the second time";
}

TEST_F(DatabaseMaintenanceTest, AnotherConnectionFailsWithoutChange)
{
    addBills(4);
    const std::string before = bills();

    ConnectionPtr page = otherConnection();
    EXPECT_TRUE(text(maintenance().CompactRepairDatabase()).startsWith(FailedStart));
    EXPECT_FALSE(QFileInfo::exists(folder.file(u"ov2004Rep.mdb"_s)));
    EXPECT_EQ(text(maintenance().BackupDatabase(folder.file(u"backups"_s))), Succeeded);
    EXPECT_TRUE(text(maintenance().RestoreDatabase(backupFile())).startsWith(FailedStart));
    EXPECT_EQ(bills(), before);
    EXPECT_EQ(textOf(page->execute(u"SELECT COUNT(*) FROM Billing"_s)->value(0)), u"4"_s);
}

TEST_F(DatabaseMaintenanceTest, RestoreTakesOnlyAWholeDatabaseOfThisServer)
{
    addBills(2);
    ASSERT_EQ(text(maintenance().BackupDatabase(folder.file(u"backups"_s))), Succeeded);
    addBills(3);
    const std::string afterBackup = bills();

    QFile backup(backupFile());
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    const QByteArray whole = backup.readAll();
    const struct {
        const char* name;
        QByteArray bytes;
    } refused[] = {
        {"text.mdb", "not a database\n"},
        {"truncated.mdb", whole.left(whole.size() / 2)},
        {"empty.mdb", QByteArray()},
    };
    for (const auto& r : refused) {
        QFile file(folder.file(QString::fromLatin1(r.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(r.bytes);
        file.close();
        const QString answer = text(maintenance().RestoreDatabase(file.fileName()));
        EXPECT_TRUE(answer.startsWith(FailedStart)) << r.name << ": " << answer.toStdString();
        EXPECT_EQ(bills(), afterBackup) << r.name;
    }
    auto foreign = Connection::create();
    ASSERT_TRUE(foreign->create(folder.file(u"foreign.mdb"_s)));
    ASSERT_TRUE(foreign->executeScript(u"CREATE TABLE Billing (bID INTEGER PRIMARY KEY)"_s));
    foreign->close();
    EXPECT_TRUE(text(maintenance().RestoreDatabase(folder.file(u"foreign.mdb"_s))).startsWith(FailedStart));
    EXPECT_TRUE(text(maintenance().RestoreDatabase(folder.file(u"missing.mdb"_s))).startsWith(FailedStart));
    EXPECT_EQ(bills(), afterBackup);
    EXPECT_FALSE(QFileInfo::exists(folder.file(QString::fromLatin1(DatabaseMaintenance::RestoreFileName))));

    EXPECT_EQ(text(maintenance().RestoreDatabase(backupFile())), Succeeded);
    EXPECT_EQ(db->MaxBillID(), 2);
    EXPECT_EQ(QFileInfo(databaseFile()).permissions() & (QFile::ReadOther | QFile::WriteOther), 0);
}

// A billing server's store with its maintenance beside the running sessions:
// a shift open and customer ann with 100 on her account.
class DatabaseMaintenanceWhileBilling : public ::testing::Test {
protected:
    DatabaseMaintenanceWhileBilling()
    {
        f.openShift();
        f.addCustomer(u"ann"_s, 100);
        QDir(f.folder.path()).mkpath(u"backups"_s);
    }

    // A backup of the store as it is now; its file.
    QString backUp()
    {
        EXPECT_EQ(answerOf(maintenance.BackupDatabase(f.folder.file(u"backups"_s))), Succeeded);
        return f.folder.file(u"backups/"_s + DatabaseMaintenance::backupName(f.clock.now().date()));
    }

    BillingFixture f;
    DatabaseMaintenance maintenance{*f.db, f.clock, f.folder.file(u"html"_s), [this] { return f.hub->runningSessions(); }};
};

// A running session keeps its bill in memory and writes it every minute and at
// its close: a restore waits until none runs, and says which ones hold it up.
TEST_F(DatabaseMaintenanceWhileBilling, ARestoreIsRefusedWhileAWorkstationBillsAndTheBillClosesNormally)
{
    const QString backup = backUp();

    f.station(u"pc1"_s);
    ASSERT_TRUE(f.logOn(u"pc1"_s, u"ann"_s, 0));
    const std::int32_t id = f.billOf(u"pc1"_s)->BillId();
    f.minutes(2);

    const QString answer = answerOf(maintenance.RestoreDatabase(backup));
    EXPECT_TRUE(answer.startsWith(FailedStart)) << answer.toStdString();
    EXPECT_TRUE(answer.contains(u"pc1 (bill %1)"_s.arg(id))) << answer.toStdString();
    EXPECT_EQ(f.count(u"SELECT COUNT(*) FROM Billing"_s), 1) << "the live file is the one in use";

    f.minutes(1);
    f.hub->Item(u"pc1"_s)->logoffUser();
    EXPECT_EQ(f.count(u"SELECT bIsBill FROM Billing WHERE bID = %1"_s.arg(id)), -1);
    EXPECT_EQ(f.count(u"SELECT bdServiceQuantity FROM BillingDetails WHERE bdBill = %1"_s.arg(id)), 4);
    EXPECT_GT(f.count(u"SELECT bSynchID FROM Billing WHERE bID = %1"_s.arg(id)), 0);

    EXPECT_EQ(answerOf(maintenance.RestoreDatabase(backup)), Succeeded) << "nothing held any more";
    EXPECT_EQ(f.count(u"SELECT COUNT(*) FROM Billing"_s), 0);
}

// A bill closed while another program held the write lock waits in the
// journal: a restore meanwhile is refused and names it (the restored file
// would take the write as another file's); once it is written, the restore runs.
TEST_F(DatabaseMaintenanceWhileBilling, ARestoreIsRefusedWhileAMoneyWriteWaitsInTheJournal)
{
    f.keepWritesInJournal();
    maintenance.setWritesWaiting([this] { return f.context.keptWrites.unwritten(); });
    const QString backup = backUp();

    f.station(u"pc1"_s);
    ASSERT_TRUE(f.logOn(u"pc1"_s, u"ann"_s, 0));
    const std::int32_t id = f.billOf(u"pc1"_s)->BillId();
    f.minutes(2);
    {
        ConnectionPtr editor = f.holdWriteLock();
        f.hub->Item(u"pc1"_s)->logoffUser();
        ASSERT_FALSE(f.context.keptWrites.empty());
    }
    const QString answer = answerOf(maintenance.RestoreDatabase(backup));
    EXPECT_TRUE(answer.startsWith(FailedStart)) << answer.toStdString();
    EXPECT_TRUE(answer.contains(u"money writes wait"_s)) << answer.toStdString();
    EXPECT_TRUE(f.context.keptWrites.retry());
    EXPECT_EQ(f.count(u"SELECT bIsBill FROM Billing WHERE bID = %1"_s.arg(id)), -1);

    EXPECT_EQ(answerOf(maintenance.RestoreDatabase(backup)), Succeeded) << "nothing waits any more";
    EXPECT_EQ(f.count(u"SELECT COUNT(*) FROM Billing"_s), 0);
}

// A backup made while a station billed holds its bill as running: restored,
// the bill is settled at once, as a start settles what the last run left,
// and the desk sees it among the open bills; no station runs it.
TEST_F(DatabaseMaintenanceWhileBilling, ARestoredRunningBillIsSettledAtOnceAsAnOpenBill)
{
    maintenance.setSettleRestored([this] { LeftBills::settle(*f.hub); });
    f.station(u"pc1"_s);
    ASSERT_TRUE(f.logOn(u"pc1"_s, u"ann"_s, 0));
    const std::int32_t id = f.billOf(u"pc1"_s)->BillId();
    f.minutes(2);
    const QString backup = backUp();
    f.minutes(1);
    f.hub->Item(u"pc1"_s)->logoffUser();

    ASSERT_EQ(answerOf(maintenance.RestoreDatabase(backup)), Succeeded);
    EXPECT_TRUE(f.bills->runningSessionBills().empty());
    EXPECT_EQ(f.count(u"SELECT COUNT(*) FROM Billing WHERE bID = %1 AND bIsBill = -1 AND bOpen = -1"_s.arg(id)), 1);
    const RecordsetPtr open = f.bills->openBills();
    ASSERT_TRUE(open->isOpen());
    EXPECT_FALSE(open->eof()) << "the desk sees it";
}

// A compaction makes its copy off the loop: while the copy is held, the
// minute is billed on the loop without waiting for the file, kept in the
// journal, and written into the new file once it is in place; the answer
// comes after that, and a second call meanwhile is refused.
TEST_F(DatabaseMaintenanceWhileBilling, AMinuteBilledWhileTheCopyIsMadeIsKeptAndWrittenIntoTheNewFile)
{
    const QString journal = f.keepWritesInJournal();
    maintenance.setWritesWaiting([this] { return f.context.keptWrites.unwritten(); });
    maintenance.setWritesResume([this] { f.context.keptWrites.retry(); });
    CopyGate gate;
    maintenance.setWhileHeld([&gate](const std::atomic<bool>& abandoned) { gate.pass(abandoned); });
    f.station(u"pc1"_s);
    ASSERT_TRUE(f.logOn(u"pc1"_s, u"ann"_s, 0));
    const std::int32_t id = f.billOf(u"pc1"_s)->BillId();
    f.addCustomer(u"bob"_s, 100);
    f.station(u"pc2"_s);
    f.minutes(2);

    gate.close();
    const DispatchResult pending = maintenance.CompactRepairDatabase();
    ASSERT_TRUE(pending.laterAnswer()) << "answered on the loop, copy and all";
    ASSERT_TRUE(runEventsUntil([&] { return gate.waiting(); }, 60000));
    f.minutes(1);
    EXPECT_EQ(f.context.keptWrites.size(), 1u) << "the minute is kept, not waited for";
    // A logon needs its bill's row: refused at once (1009), as while the store takes no writes.
    Variant code;
    EXPECT_FALSE(f.logOn(u"pc2"_s, u"bob"_s, 0, &code));
    EXPECT_EQ(textOf(code), u"1009"_s);
    EXPECT_TRUE(QFileInfo(journal).size() > 0);
    for (const int call : {0, 1, 2}) {
        const QString refused = answerOf(call == 0   ? maintenance.CompactRepairDatabase()
                                         : call == 1 ? maintenance.RestoreDatabase(journal)
                                                     : maintenance.BackupDatabase(f.folder.path()));
        EXPECT_TRUE(refused.startsWith(FailedStart)) << call;
        EXPECT_TRUE(refused.contains(u"only one runs at a time"_s)) << refused.toStdString();
    }
    EXPECT_FALSE(pending.laterAnswer()->settled());

    gate.open();
    EXPECT_EQ(answerOf(pending).toStdString(), Succeeded.toStdString());
    EXPECT_TRUE(f.context.keptWrites.empty());
    EXPECT_FALSE(QFileInfo::exists(f.folder.file(QString::fromLatin1(DatabaseMaintenance::RepairFileName))));
    EXPECT_EQ(f.count(u"SELECT bdServiceQuantity FROM BillingDetails WHERE bdBill = %1"_s.arg(id)), 4)
        << "the kept minute is in the new file, once";
    f.minutes(1);
    f.hub->Item(u"pc1"_s)->logoffUser();
    EXPECT_EQ(f.count(u"SELECT bdServiceQuantity FROM BillingDetails WHERE bdBill = %1"_s.arg(id)), 5);
    EXPECT_EQ(f.count(u"SELECT bIsBill FROM Billing WHERE bID = %1"_s.arg(id)), -1);
    EXPECT_TRUE(f.logOn(u"pc2"_s, u"bob"_s, 0)) << "the new file takes the logon";
}

// The same for a restore: the loop goes on while the copy is held, the
// answer comes once the restored file is in place.
TEST_F(DatabaseMaintenanceWhileBilling, ARestoreIsAnsweredOnceItsCopyIsInPlaceAndTheLoopGoesOnMeanwhile)
{
    CopyGate gate;
    maintenance.setWhileHeld([&gate](const std::atomic<bool>& abandoned) { gate.pass(abandoned); });
    const QString backup = backUp();
    f.addCustomer(u"bob"_s, 5);

    gate.close();
    const DispatchResult pending = maintenance.RestoreDatabase(backup);
    ASSERT_TRUE(pending.laterAnswer());
    ASSERT_TRUE(runEventsUntil([&] { return gate.waiting(); }, 60000));
    f.minutes(1);
    EXPECT_TRUE(answerOf(maintenance.CompactRepairDatabase()).contains(u"only one runs at a time"_s));
    EXPECT_FALSE(pending.laterAnswer()->settled());
    gate.open();
    EXPECT_EQ(answerOf(pending), Succeeded);
    EXPECT_EQ(f.count(u"SELECT COUNT(*) FROM Customers WHERE cID = 'bob'"_s), 0) << "the backup's rows";
    EXPECT_EQ(f.count(u"SELECT COUNT(*) FROM Customers WHERE cID = 'ann'"_s), 1);
}

// The server stops while a copy is held: the copy is abandoned and removed,
// the live file is as it was, the call is answered so, and the money kept
// meanwhile (a compaction's: a restore waits for every bill to end) goes
// into the live file.
TEST(DatabaseMaintenanceAtTheStop, ACopyAbandonedAtTheStopLeavesTheLiveFileAndKeepsTheMoney)
{
    struct Case {
        bool compact;
        const char* copy;
    };
    for (const Case c : {Case{true, DatabaseMaintenance::RepairFileName}, Case{false, DatabaseMaintenance::RestoreFileName}}) {
        BillingFixture f;
        f.openShift();
        f.addCustomer(u"ann"_s, 100);
        f.keepWritesInJournal();
        ASSERT_TRUE(QDir(f.folder.path()).mkpath(u"backups"_s));
        DatabaseMaintenance maintenance(*f.db, f.clock, f.folder.file(u"html"_s));
        maintenance.setWritesResume([&f] { f.context.keptWrites.retry(); });
        CopyGate gate;
        maintenance.setWhileHeld([&gate](const std::atomic<bool>& abandoned) { gate.pass(abandoned); });
        ASSERT_EQ(answerOf(maintenance.BackupDatabase(f.folder.file(u"backups"_s))), Succeeded);
        const QString backup = f.folder.file(u"backups/"_s + DatabaseMaintenance::backupName(f.clock.now().date()));
        f.addCustomer(u"bob"_s, 5);
        f.station(u"pc1"_s);
        if (c.compact)
            ASSERT_TRUE(f.logOn(u"pc1"_s, u"ann"_s, 0));

        gate.close();
        const DispatchResult pending = c.compact ? maintenance.CompactRepairDatabase() : maintenance.RestoreDatabase(backup);
        ASSERT_TRUE(pending.laterAnswer());
        ASSERT_TRUE(runEventsUntil([&] { return gate.waiting(); }, 60000));
        if (c.compact) {
            f.minutes(1);
            f.hub->Item(u"pc1"_s)->logoffUser();
            EXPECT_FALSE(f.context.keptWrites.empty());
        }

        maintenance.abandon();
        ASSERT_TRUE(pending.laterAnswer()->settled()) << c.compact;
        const QString answer = answerOf(pending);
        EXPECT_TRUE(answer.startsWith(FailedStart) && answer.contains(u"abandoned"_s)) << answer.toStdString();
        EXPECT_FALSE(QFileInfo::exists(f.folder.file(QString::fromLatin1(c.copy)))) << c.compact;
        EXPECT_FALSE(maintenance.copying());
        EXPECT_TRUE(f.context.keptWrites.empty()) << c.compact;
        EXPECT_EQ(f.count(u"SELECT COUNT(*) FROM Customers WHERE cID = 'bob'"_s), 1) << "the live file's rows";
        EXPECT_EQ(f.count(u"SELECT COUNT(*) FROM Billing WHERE bIsBill = -1"_s), c.compact ? 1 : 0);
    }
}

// The maintenance ends while its copy is held (the process ends without
// its orderly stop): the copy is removed, the file is as it was, and the
// call is answered so.
TEST_F(DatabaseMaintenanceTest, AMaintenanceEndedWhileItsCopyIsHeldAnswersThatTheFileIsAsItWas)
{
    addBills(2);
    const std::string before = bills();
    std::shared_ptr<LaterAnswer> later;
    {
        CopyGate gate;
        gate.close();
        DatabaseMaintenance held = maintenance();
        held.setWhileHeld([&gate](const std::atomic<bool>& abandoned) { gate.pass(abandoned); });
        later = held.CompactRepairDatabase().laterAnswer();
        ASSERT_TRUE(later);
        ASSERT_TRUE(runEventsUntil([&] { return gate.waiting(); }, 60000));
    }
    ASSERT_TRUE(later->settled());
    const QString answer = later->wait().value().asString();
    EXPECT_TRUE(answer.startsWith(FailedStart) && answer.contains(u"as it was"_s)) << answer.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder.file(QString::fromLatin1(DatabaseMaintenance::RepairFileName))));
    ASSERT_TRUE(db->cnn->open());
    EXPECT_EQ(bills(), before);
}

// The compacted file is in place and the server works on it, but its next
// bill number cannot be set (here a bill table rebuilt without its counter):
// the call fails, and says that the file is the new one, not that nothing changed.
TEST_F(DatabaseMaintenanceTest, ACompactionWhoseBillNumberCannotBeSetSaysTheNewFileIsInUse)
{
    addBills(3);
    exec(u"CREATE TABLE BillingCopy AS SELECT * FROM Billing"_s);
    // The views over the bill table are read again only once it is back.
    exec(u"PRAGMA legacy_alter_table = ON"_s);
    exec(u"DROP TABLE Billing"_s);
    exec(u"ALTER TABLE BillingCopy RENAME TO Billing"_s);
    exec(u"PRAGMA legacy_alter_table = OFF"_s);
    const std::string before = bills();
    const QString answer = text(maintenance().CompactRepairDatabase());
    EXPECT_TRUE(answer.startsWith(FailedStart)) << answer.toStdString();
    EXPECT_TRUE(answer.contains(u"The compacted file is in place and in use"_s)) << answer.toStdString();
    EXPECT_TRUE(db->cnn->isOpen());
    EXPECT_EQ(bills(), before);
    EXPECT_FALSE(QFileInfo::exists(folder.file(u"ov2004Rep.mdb"_s)));
}

TEST_F(DatabaseMaintenanceTest, AConnectionThatCannotBeOpenedAgainIsAnErrorOfTheCall)
{
    ASSERT_TRUE(QFile::remove(databaseFile()));
    const DispatchResult result = maintenance().BackupDatabase(folder.file(u"backups"_s));
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error().description.contains(u"is gone"_s)) << result.error().description.toStdString();
    // Nothing was closed: the file it holds is the server's last copy of its rows.
    EXPECT_TRUE(db->cnn->isOpen());
}

// A file put in the place of the database (an old backup moved over it) is
// never opened nor copied: the call fails and the connection stays on its file.
TEST_F(DatabaseMaintenanceTest, AFileInThePlaceOfTheDatabaseIsNeitherOpenedNorCopied)
{
    const QString other = folder.file(u"other.mdb"_s);
    ASSERT_TRUE(QFile::copy(databaseFile(), other));
    ASSERT_TRUE(QFile::remove(databaseFile()));
    ASSERT_TRUE(QFile::rename(other, databaseFile()));
    for (const bool compact : {true, false}) {
        const DispatchResult result = compact ? maintenance().CompactRepairDatabase()
                                              : maintenance().BackupDatabase(folder.file(u"backups"_s));
        EXPECT_FALSE(result.ok());
        EXPECT_TRUE(result.error().description.contains(u"is another file now"_s));
        EXPECT_TRUE(db->cnn->isOpen());
    }
    EXPECT_TRUE(QDir(folder.file(u"backups"_s)).entryList(QDir::Files).isEmpty());
}

} // namespace
} // namespace ov::test
