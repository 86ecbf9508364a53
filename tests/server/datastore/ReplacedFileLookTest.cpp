// A connection looks at its file (a system call) only when the board's count
// of replaced files moved since its last look: it follows a replaced file
// exactly when the look before every statement would have, and every
// replacement by a hold moves the count.
#include "tests/support/StoreFixture.h"

#include "server/datastore/DatabaseHold.h"
#include "server/datastore/WriteTurn.h"

#include <QFile>

#include <sqlite3.h>

#include <cstdio>
#include <unistd.h>

namespace ov::test {
namespace {

using namespace Qt::StringLiterals;

class ReplacedFileLookTest : public StoreFixture {
protected:
    QString which(const ConnectionPtr& c) { return c->execute(u"SELECT f FROM Which"_s)->value(0).asString(); }

    // A copy of the database at `copy`, whose Which says "new".
    void copyAsNew(const QString& copy)
    {
        QFile::remove(copy);
        sqlite3* made = nullptr;
        ASSERT_EQ(sqlite3_open_v2(copy.toUtf8().constData(), &made, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                  SQLITE_OK);
        sqlite3_backup* backup = sqlite3_backup_init(made, "main", db->cnn->handle(), "main");
        ASSERT_TRUE(backup);
        EXPECT_EQ(sqlite3_backup_step(backup, -1), SQLITE_DONE);
        EXPECT_EQ(sqlite3_backup_finish(backup), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(made, "UPDATE Which SET f = 'new'", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close_v2(made);
    }

    // Another file at the path; the one the connections have open stays at `kept`.
    void replaceByHand(const QString& kept)
    {
        const QString copy = folder.file(u"copy.mdb"_s);
        copyAsNew(copy);
        ASSERT_TRUE(db->cnn->executeScript(u"PRAGMA wal_checkpoint(TRUNCATE)"_s));
        QFile::remove(kept);
        ASSERT_EQ(::link(databaseFile().toUtf8().constData(), kept.toUtf8().constData()), 0);
        ASSERT_EQ(::rename(copy.toUtf8().constData(), databaseFile().toUtf8().constData()), 0);
    }

    // The mark a compaction or a restore leaves in the header of the file it
    // replaced: read only from now on, its change counter moved on.
    static void markReplaced(const QString& kept)
    {
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(18));
        ASSERT_EQ(file.write("\x03", 1), 1);
        ASSERT_TRUE(file.seek(27));
        char counter = 0;
        ASSERT_EQ(file.read(&counter, 1), 1);
        ++counter;
        ASSERT_TRUE(file.seek(27));
        ASSERT_EQ(file.write(&counter, 1), 1);
    }
};

TEST_F(ReplacedFileLookTest, AConnectionFollowsExactlyWhatALookBeforeEachStatementFollows)
{
    enum class Change { None, AnotherFileReplaced, ReplacedByHand, ReplacedByHandAndCounted, ReplacedAndMarked };
    struct Case {
        Change change;
        const char* reads;
    };
    const Case cases[] = {
        {Change::None, "old"},
        {Change::AnotherFileReplaced, "old"},
        {Change::ReplacedByHand, "old"},
        {Change::ReplacedByHandAndCounted, "old"},
        {Change::ReplacedAndMarked, "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.change));
        ASSERT_TRUE(db->cnn->executeScript(u"DROP TABLE IF EXISTS Which; CREATE TABLE Which (f TEXT); "
                                           "INSERT INTO Which VALUES ('old')"_s));
        ConnectionPtr kept = otherConnection();
        ASSERT_EQ(which(kept), u"old"_s);
        const QString keptFile = folder.file(u"kept.mdb"_s);
        switch (c.change) {
        case Change::None: break;
        case Change::AnotherFileReplaced: WriteTurn::fileReplaced(); break;
        case Change::ReplacedByHand: replaceByHand(keptFile); break;
        case Change::ReplacedByHandAndCounted:
            replaceByHand(keptFile);
            WriteTurn::fileReplaced();
            break;
        case Change::ReplacedAndMarked:
            replaceByHand(keptFile);
            markReplaced(keptFile);
            WriteTurn::fileReplaced();
            break;
        }
        const bool looked = kept->replacedByMaintenance();
        EXPECT_EQ(which(kept), QString::fromLatin1(c.reads));
        EXPECT_EQ(looked, c.change == Change::ReplacedAndMarked) << "the look before each statement";
        // A second statement stays on the file the first one found.
        EXPECT_EQ(which(kept), QString::fromLatin1(c.reads));
        kept->close();
        if (c.change != Change::None && c.change != Change::AnotherFileReplaced) {
            // The server's own connection goes on with the file at the path, too.
            db->cnn->close();
            ASSERT_TRUE(db->cnn->open(databaseFile()));
        }
    }
}

TEST_F(ReplacedFileLookTest, EveryReplacementByAHoldMovesTheCount)
{
    const QString file = folder.file(u"other.mdb"_s);
    const QString copy = folder.file(u"other-copy.mdb"_s);
    {
        ConnectionPtr made = Connection::create();
        ASSERT_TRUE(made->create(file));
        ASSERT_TRUE(made->executeScript(u"CREATE TABLE t (x); INSERT INTO t VALUES (1)"_s));
    }
    for (int round = 0; round < 2; ++round) {
        const std::int64_t before = WriteTurn::filesReplaced();
        auto hold = DatabaseHold::take(file);
        ASSERT_TRUE(hold) << hold.error().toStdString();
        ASSERT_TRUE((*hold)->compactInto(copy));
        ASSERT_TRUE((*hold)->replaceBy(copy));
        EXPECT_EQ(WriteTurn::filesReplaced(), before + 1);
    }
}

} // namespace
} // namespace ov::test
