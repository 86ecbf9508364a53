#include "server/datastore/DatabaseHold.h"

#include "server/datastore/DatabaseCopy.h"
#include "server/datastore/WriteTurn.h"

#include <QFile>

#include <sqlite3.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace ov {

namespace {

using Step = DatabaseHold::Step;

// The header's write version: above 2 the engine opens the file for reading
// only, whoever opens it.
constexpr sqlite3_int64 WriteVersionOffset = 18;
constexpr unsigned char RetiredWriteVersion = 3;
// The first bytes of every database file.
constexpr char DatabaseMagic[] = "SQLite format 3";
// The header's change counter: a connection that kept pages of the file in
// memory reads them again once it has grown.
constexpr sqlite3_int64 ChangeCounterOffset = 24;

Unexpected<QString> failure(const QString& description)
{
    return Unexpected<QString>(description);
}

QString engineText(sqlite3* db)
{
    return QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(SQLITE_NOMEM));
}

sqlite3_file* fileOf(sqlite3* db)
{
    sqlite3_file* file = nullptr;
    if (!db || sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK)
        return nullptr;
    return file && file->pMethods ? file : nullptr;
}

bool openedBy(const QString& file, sqlite3** db)
{
    return sqlite3_open_v2(QFile::encodeName(file).constData(), db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
}

// The lock is taken by a write and kept after it (exclusive locking mode):
// it is given only to a connection alone on the file, since every other
// one that has read it keeps a shared lock while it is open.
bool exclusiveLock(sqlite3* db)
{
    return sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT", nullptr, nullptr, nullptr)
           == SQLITE_OK;
}

struct RetiredHolds {
    std::mutex mutex;
    std::vector<std::unique_ptr<DatabaseHold>> holds;
};

RetiredHolds& retiredHolds()
{
    static RetiredHolds kept;
    return kept;
}

} // namespace

DatabaseHold::DatabaseHold(sqlite3* db, QString file) : db_(db), file_(std::move(file))
{
}

DatabaseHold::~DatabaseHold()
{
    sqlite3_close_v2(db_);
}

void DatabaseHold::keepRetired(std::unique_ptr<DatabaseHold> hold)
{
    releaseRetired();
    hold->retiredAt_ = std::chrono::steady_clock::now();
    RetiredHolds& kept = retiredHolds();
    const std::lock_guard lock(kept.mutex);
    kept.holds.push_back(std::move(hold));
}

void DatabaseHold::releaseRetired()
{
    RetiredHolds& kept = retiredHolds();
    const auto due = std::chrono::steady_clock::now() - std::chrono::milliseconds(RetiredKeepMs);
    const std::lock_guard lock(kept.mutex);
    std::erase_if(kept.holds, [due](const std::unique_ptr<DatabaseHold>& hold) { return hold->retiredAt_ < due; });
}

Expected<std::unique_ptr<DatabaseHold>, QString> DatabaseHold::take(const QString& file)
{
    releaseRetired();
    sqlite3* db = nullptr;
    if (!openedBy(file, &db)) {
        const QString why = engineText(db);
        sqlite3_close_v2(db);
        return failure(QStringLiteral("Cannot open '%1': %2").arg(file, why));
    }
    std::unique_ptr<DatabaseHold> hold(new DatabaseHold(db, file));
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, WaitMs);
    const auto letGoBy = std::chrono::steady_clock::now() + std::chrono::milliseconds(LetGoWaitMs);
    bool keepers = true;
    // A round after which none said it keeps one is the last: the mark goes
    // only once the connection is closed.
    while (keepers) {
        keepers = WriteTurn::anyKeepsConnection() && std::chrono::steady_clock::now() < letGoBy;
        WriteTurn::askToLetGo();
        if (exclusiveLock(db))
            return hold;
        if ((sqlite3_extended_errcode(db) & 0xff) != SQLITE_BUSY)
            return failure(QStringLiteral("Cannot lock '%1': %2").arg(file, engineText(db)));
    }
    return failure(QStringLiteral("The database file '%1' is open in another connection (a page's, or another "
                                  "program's): it is compacted or restored only while no other connection has it "
                                  "open, since that one would go on with the replaced file.")
                       .arg(file));
}

void DatabaseHold::interrupt()
{
    sqlite3_interrupt(db_);
}

Step DatabaseHold::compactInto(const QString& target)
{
    return DatabaseCopy::compactInto(db_, target);
}

Step DatabaseHold::replaceBy(const QString& copy)
{
    // Out of the log's mode without a file of its own: the log is written into
    // the held file and removed, and no rollback journal is left at the path.
    if (sqlite3_exec(db_, "PRAGMA journal_mode = MEMORY", nullptr, nullptr, nullptr) != SQLITE_OK)
        return failure(QStringLiteral("Cannot write the log of '%1' into it: %2").arg(file_, engineText(db_)));
    if (QFile::exists(file_ + QStringLiteral("-wal")))
        return failure(QStringLiteral("Cannot write the log of '%1' into it.").arg(file_));
    if (Step moved = DatabaseCopy::replace(copy, file_); !moved)
        return moved;
    Step retired = retire();
    // After the mark: a connection that sees the count move finds its file marked.
    WriteTurn::fileReplaced();
    return retired;
}

Step DatabaseHold::notRetired() const
{
    return failure(QStringLiteral("The new file is in place at '%1', but the file it replaced could not be marked "
                                  "as replaced: a connection that opened that file meanwhile may write to it.")
                       .arg(file_));
}

Step DatabaseHold::retire()
{
    sqlite3_file* file = fileOf(db_);
    unsigned char counter[4] = {};
    if (!file || file->pMethods->xRead(file, counter, sizeof counter, ChangeCounterOffset) != SQLITE_OK)
        return notRetired();
    for (int i = 3; i >= 0 && ++counter[i] == 0; --i) {
    }
    const unsigned char version = RetiredWriteVersion;
    if (file->pMethods->xWrite(file, &version, 1, WriteVersionOffset) != SQLITE_OK
        || file->pMethods->xWrite(file, counter, sizeof counter, ChangeCounterOffset) != SQLITE_OK)
        return notRetired();
    return {};
}

// Only a database's header carries the mark: a file that is none (its first
// bytes are not the engine's) is never taken for a replaced one.
bool DatabaseHold::retired(sqlite3* db)
{
    sqlite3_file* file = fileOf(db);
    unsigned char header[WriteVersionOffset + 1] = {};
    return file && file->pMethods->xRead(file, header, sizeof header, 0) == SQLITE_OK
           && std::memcmp(header, DatabaseMagic, sizeof DatabaseMagic) == 0
           && header[WriteVersionOffset] >= RetiredWriteVersion;
}

} // namespace ov
