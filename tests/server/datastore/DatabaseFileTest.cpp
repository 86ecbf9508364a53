#include "common/automation/Conversions.h"
#include "server/datastore/DatabaseFile.h"
#include "server/datastore/DatabaseFileMode.h"
#include "server/datastore/OVdb.h"
#include "server/datastore/WriteAheadLogOwner.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>

#include <sys/stat.h>

namespace ov::test {
namespace {

QString q(const char* text)
{
    return QString::fromUtf8(text);
}

QString databaseIn(const TempFolder& folder)
{
    return folder.file(QString::fromLatin1(OVdb::DatabaseFileName));
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

unsigned modeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0u;
}

// A crash can leave -wal and -shm files behind; whatever is wider loses what is beyond owner and group.
TEST(DatabaseFileMode, FilesWiderThanOwnerAndGroupAreTightenedAndEachIsLoggedOnce)
{
    struct Case {
        const char* file;
        unsigned mode;
        unsigned expected;
        const char* line;
    };
    const Case cases[] = {
        {"ov2004.mdb", 0644, 0640, "The rights of database file ov2004.mdb were restricted from 0644 to 0640."},
        {"ov2004.mdb-wal", 0666, 0660, "The rights of database file ov2004.mdb-wal were restricted from 0666 to 0660."},
        {"ov2004.mdb-shm", 0600, 0600, nullptr},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        writeFile(folder.file(q(c.file)), "x");
        ASSERT_EQ(::chmod(QFile::encodeName(folder.file(q(c.file))).constData(), c.mode), 0);
    }
    QStringList expectedLines;
    for (const Case& c : cases)
        if (c.line)
            expectedLines << q(c.line);
    EXPECT_EQ(DatabaseFileMode::tighten(databaseIn(folder)), expectedLines);
    for (const Case& c : cases)
        EXPECT_EQ(modeOf(folder.file(q(c.file))), c.expected) << c.file;
    EXPECT_TRUE(DatabaseFileMode::tighten(databaseIn(folder)).isEmpty()) << "tightened once";
}

TEST(DatabaseFileMode, ANewFileIsOwnerAndGroupOnlyWhateverTheUmask)
{
    TempFolder folder;
    const mode_t previous = ::umask(0);
    const bool created = DatabaseFileMode::createRestricted(databaseIn(folder));
    ::umask(previous);
    ASSERT_TRUE(created);
    EXPECT_EQ(modeOf(databaseIn(folder)), 0660u);
    EXPECT_FALSE(DatabaseFileMode::createRestricted(databaseIn(folder))) << "an existing file is never taken over";
}

TEST(DatabaseFile, TheFirstStartCreatesTheDatabaseAndALaterStartKeepsItsRows)
{
    TempFolder folder;
    {
        const Expected<OVdbPtr> dbOpened = OVdb::openProgramDatabase();
        ASSERT_TRUE(dbOpened) << dbOpened.error().toString().toStdString();
        const OVdbPtr db = *dbOpened;
        EXPECT_TRUE(QFile::exists(databaseIn(folder)));
        db->WriteLog(q("Server"), q("Server activated."));
    }
    const Expected<OVdbPtr> againOpened = OVdb::openProgramDatabase();
    ASSERT_TRUE(againOpened) << againOpened.error().toString().toStdString();
    const OVdbPtr again = *againOpened;
    auto rs = again->cnn->execute(q("SELECT elEvent FROM EventLog"));
    EXPECT_EQ(rs->value(0), Variant(q("Server activated.")));

    // Chosen deliberately for money: the write-ahead log, synced at every commit.
    EXPECT_EQ(again->cnn->execute(q("PRAGMA journal_mode"))->value(0), Variant(q("wal")));
    EXPECT_EQ(again->cnn->execute(q("PRAGMA synchronous"))->value(0), Variant(std::int32_t{2}));
}

QStringList statusFieldRows(Connection& connection)
{
    QStringList rows;
    auto rs = connection.execute(q("SELECT wsfName, wsfDisplayed, wsfPosition, wsfWidth FROM WorkstationStatusFields "
                                   "ORDER BY wsfPosition"));
    for (; !rs->eof(); rs->moveNext())
        rows << q("%1 %2 %3 %4").arg(rs->value(0).asString(), toBoolean(rs->value(1)).value_or(false) ? q("-1") : q("0"),
                                     textOf(rs->value(2)), textOf(rs->value(3)));
    return rows;
}

// A console on a new install shows every status column without a page having written them.
TEST(DatabaseFile, ANewDatabaseHasTheFourteenStatusColumnsShownInDocumentOrder)
{
    TempFolder folder;
    const Expected<OVdbPtr> dbOpened = OVdb::openProgramDatabase();
    ASSERT_TRUE(dbOpened) << dbOpened.error().toString().toStdString();
    const OVdbPtr db = *dbOpened;
    const QStringList expected = {
        q("displayworkstationfield -1 1 1800"),      q("displaystatefield -1 2 1700"),
        q("displaybillidfield -1 3 1100"),           q("displaycustomerfield -1 4 1400"),
        q("displaylogontimefield -1 5 1500"),        q("displayelapsedtimefield -1 6 1700"),
        q("displaypricelistfield -1 7 1500"),        q("displayamountfield -1 8 1200"),
        q("displaypaymentfield -1 9 1300"),          q("displaycreditfield -1 10 1200"),
        q("displayactiveappfield -1 11 1800"),       q("displayremainingamountfield -1 12 2300"),
        q("displayremainingtimefield -1 13 2100"),   q("displayawardedpointsfield -1 14 2100"),
    };
    EXPECT_EQ(statusFieldRows(*db->cnn).join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

// The rows are the new file's: a database that has its own (or none) keeps them as they are.
TEST(DatabaseFile, AnExistingDatabaseKeepsItsStatusColumnsAsTheyAre)
{
    const struct {
        const char* what;
        const char* change;
        QStringList expected;
    } cases[] = {
        {"an empty table", "DELETE FROM WorkstationStatusFields", {}},
        {"rows a page wrote",
         "DELETE FROM WorkstationStatusFields; INSERT INTO WorkstationStatusFields VALUES ('displaystatefield', 0, 5, 900)",
         {q("displaystatefield 0 5 900")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        {
            const Expected<OVdbPtr> dbOpened = OVdb::openProgramDatabase();
            ASSERT_TRUE(dbOpened) << dbOpened.error().toString().toStdString();
            const OVdbPtr db = *dbOpened;
            ASSERT_TRUE(db->cnn->executeScript(q(c.change)));
        }
        const Expected<OVdbPtr> againOpened = OVdb::openProgramDatabase();
        ASSERT_TRUE(againOpened) << againOpened.error().toString().toStdString();
        const OVdbPtr again = *againOpened;
        EXPECT_EQ(statusFieldRows(*again->cnn).join(u'|').toStdString(), c.expected.join(u'|').toStdString());
    }
}

TEST(DatabaseFile, AFileThatIsNotTheServersDatabaseFailsTheOpenAndIsLeftAsItIs)
{
    struct Case { const char* what; QByteArray content; };
    const Case cases[] = {
        {"text", QByteArray("this is not a database, but someone's notes\n").repeated(200)},
        {"another program's database", QByteArray()}, // made below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const QString file = databaseIn(folder);
        if (c.content.isEmpty()) {
            auto other = Connection::create();
            ASSERT_TRUE(other->create(file));
            ASSERT_TRUE(other->executeScript(q("CREATE TABLE Notes (n TEXT)")));
            other->close();
        } else {
            writeFile(file, c.content);
        }
        QFile before(file);
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        const QByteArray original = before.readAll();
        before.close();

        const Expected<OVdbPtr> opened = OVdb::openProgramDatabase();
        ASSERT_FALSE(opened);
        EXPECT_TRUE(opened.error().isSet());
        EXPECT_TRUE(opened.error().description.contains(file)) << opened.error().toString().toStdString();

        QFile after(file);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), original);
    }
}

TEST(DatabaseFile, AnEmptyFileLeftByAnUnfinishedFirstStartIsGivenTheSchema)
{
    TempFolder folder;
    writeFile(databaseIn(folder), QByteArray());
    const Expected<OVdbPtr> dbOpened = OVdb::openProgramDatabase();
    ASSERT_TRUE(dbOpened) << dbOpened.error().toString().toStdString();
    const OVdbPtr db = *dbOpened;
    EXPECT_TRUE(DatabaseFile::missingObjects(*db->cnn).isEmpty());
}

// A database that is gone while its log or journal stays (deleted, or moved
// away by hand) is not replaced by an empty one: SQLite would apply the stray
// log to the new file or drop it, and the cafe would start from nothing.
TEST(DatabaseFile, AMissingDatabaseWhoseWritesRemainBesideItIsNotMadeAnew)
{
    for (const char* suffix : {"-wal", "-journal", "-kept"}) {
        SCOPED_TRACE(suffix);
        TempFolder folder;
        const QString left = databaseIn(folder) + QLatin1String(suffix);
        writeFile(left, QByteArray(4096, '\1'));

        const Expected<OVdbPtr> opened = OVdb::openDatabase(databaseIn(folder));
        ASSERT_FALSE(opened);
        EXPECT_TRUE(opened.error().description.contains(q("The database ") + databaseIn(folder) + q(" is missing")))
            << opened.error().description.toStdString();
        EXPECT_TRUE(opened.error().description.contains(left)) << opened.error().description.toStdString();
        EXPECT_FALSE(QFile::exists(databaseIn(folder)));
        EXPECT_EQ(QFile(left).size(), 4096); // left as it was
    }
}

// The empty journal of money writes that a killed server leaves (the running
// server keeps one, its room set aside) holds nothing to lose: a database made
// anew beside it loses nothing, while one record in it refuses as above.
TEST(DatabaseFile, AnEmptyJournalOfMoneyWritesRefusesNoNewDatabase)
{
    TempFolder folder;
    const QString journal = databaseIn(folder) + q("-kept");
    writeFile(journal, QByteArray("OVKEPT02"));
    const Expected<OVdbPtr> opened = OVdb::openDatabase(databaseIn(folder));
    ASSERT_TRUE(opened) << opened.error().toString().toStdString();
    EXPECT_TRUE(QFile::exists(databaseIn(folder)));
}

// The server's database replaced by an older copy (another file) while its
// log holds writes, as a kill leaves it: opened, the engine would read the log
// into the copy. A log that holds writes is read only when the note the server
// writes at each open names both this database and this log: one the note
// gives to another file, and one nothing proves (the note deleted, the folder
// copied or restored with a note of other files) ends the open, naming the
// files and saying that moving the log away discards its writes.
TEST(DatabaseFile, ALogIsReadIntoTheDatabaseOnlyWhenTheNoteProvesItItsOwn)
{
    enum class Then { NothingReplaced, CopyMovedOver, CopyMovedOverLogEmptied, CopyMovedOverNoNote, NoteDeleted,
                      FolderCopied, OlderNoteRestored };
    const struct {
        Then then;
        const char* refusal; // nothing: it opens
    } cases[] = {
        {Then::NothingReplaced, nullptr},
        {Then::CopyMovedOver, "holds writes of another database file, not of"},
        {Then::CopyMovedOverLogEmptied, nullptr},
        {Then::CopyMovedOverNoNote, "holds writes, and nothing proves they are"},
        {Then::NoteDeleted, "holds writes, and nothing proves they are"},
        {Then::FolderCopied, "holds writes, and nothing proves they are"},
        {Then::OlderNoteRestored, "holds writes, and nothing proves they are"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.then));
        TempFolder folder;
        TempFolder elsewhere;
        QString file = databaseIn(folder);
        const QString copy = folder.file(q("copy.mdb"));
        const ConnectionPtr running = Connection::create();
        ASSERT_TRUE(DatabaseFile::openOrCreate(*running, file));
        ASSERT_TRUE(running->executeScript(q("PRAGMA wal_checkpoint(TRUNCATE)")));
        ASSERT_TRUE(QFile::copy(file, copy));
        const QByteArray olderNote = bytesOf(WriteAheadLogOwner::notePath(file));
        ASSERT_FALSE(olderNote.isEmpty());
        ASSERT_TRUE(running->executeScript(q("INSERT INTO EventLog (elEvent) VALUES ('after the copy')")));
        ASSERT_GT(QFile(file + q("-wal")).size(), 32);
        switch (c.then) {
        case Then::CopyMovedOverLogEmptied:
            ASSERT_TRUE(running->checkpointIntoOpenFile());
            [[fallthrough]];
        case Then::CopyMovedOver:
            ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData()), 0);
            break;
        case Then::CopyMovedOverNoNote:
            ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData()), 0);
            [[fallthrough]];
        case Then::NoteDeleted:
            ASSERT_TRUE(QFile::remove(WriteAheadLogOwner::notePath(file)));
            break;
        case Then::FolderCopied:
            for (const char* suffix : {"", "-wal", "-wal-owner"})
                ASSERT_TRUE(QFile::copy(file + q(suffix), databaseIn(elsewhere) + q(suffix)));
            file = databaseIn(elsewhere);
            break;
        case Then::OlderNoteRestored: // a restore makes its files anew, the log among them
            for (const char* suffix : {"-wal", ""}) {
                const QByteArray bytes = bytesOf(file + q(suffix));
                ASSERT_TRUE(QFile::remove(file + q(suffix)));
                writeFile(file + q(suffix), bytes);
            }
            writeFile(WriteAheadLogOwner::notePath(file), olderNote);
            break;
        case Then::NothingReplaced:
            break;
        }

        const ConnectionPtr next = Connection::create();
        const Expected<void> opened = DatabaseFile::openOrCreate(*next, file);
        if (!c.refusal) {
            EXPECT_TRUE(opened) << opened.error().description.toStdString();
            continue;
        }
        ASSERT_FALSE(opened);
        const QString said = opened.error().description;
        EXPECT_TRUE(said.contains(q("The write-ahead log %1-wal ").arg(file) + q(c.refusal))) << said.toStdString();
        EXPECT_TRUE(said.contains(q("discards every write the log holds"))) << said.toStdString();
        EXPECT_FALSE(next->isOpen());
        EXPECT_GT(QFile(file + q("-wal")).size(), 32) << "the log is left as it was";
    }
}

} // namespace
} // namespace ov::test
