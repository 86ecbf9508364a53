#include "server/datastore/DatabaseCopy.h"

#include "server/datastore/DatabaseFile.h"
#include "server/datastore/DatabaseFileMode.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace ov {

namespace {

using Step = DatabaseCopy::Step;

struct CloseDatabase {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DatabaseHandle = std::unique_ptr<sqlite3, CloseDatabase>;

// Copy the whole file in one backup step: nothing is gained by yielding
// between pages to the writers of a file that is copied only now and then.
constexpr int AllPages = -1;
const char* const IntegrityOk = "ok";

Unexpected<QString> failure(const QString& description)
{
    return Unexpected<QString>(description);
}

QString engineText(sqlite3* db)
{
    return QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(SQLITE_NOMEM));
}

Expected<DatabaseHandle, QString> openFile(const QString& file, int flags)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &raw, flags, nullptr);
    DatabaseHandle db(raw);
    if (rc != SQLITE_OK)
        return failure(QStringLiteral("Cannot open '%1': %2").arg(file, engineText(raw)));
    sqlite3_extended_result_codes(raw, 1);
    return db;
}

Expected<DatabaseHandle, QString> openForReading(const QString& file)
{
    if (!QFileInfo(file).isFile())
        return failure(QStringLiteral("Could not find file '%1'.").arg(file));
    // Not read-only: a read-only connection cannot clean up the -wal and -shm
    // files it makes beside a file in WAL mode; as the last connection to
    // close, this one removes them. A file the server may not write still
    // opens, read-only.
    return openFile(file, SQLITE_OPEN_READWRITE);
}

// Runs a statement and gives the first column of every row it returns.
Expected<QStringList, QString> rowsOf(sqlite3* db, const char* sql)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        return failure(engineText(db));
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    QStringList rows;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
        rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)));
    if (rc != SQLITE_DONE)
        return failure(engineText(db));
    return rows;
}

Step createTarget(const QString& target)
{
    if (QFileInfo::exists(target))
        return failure(QStringLiteral("The file '%1' already exists.").arg(target));
    if (!DatabaseFileMode::createRestricted(target))
        return failure(QStringLiteral("Cannot create '%1': %2").arg(target, QString::fromLocal8Bit(std::strerror(errno))));
    return {};
}

Step syncFile(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return failure(QStringLiteral("Cannot open '%1': %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced)
        return failure(QStringLiteral("Cannot write '%1' to disk.").arg(path));
    return {};
}

Step compactStep(sqlite3* source, const QString& target)
{
    sqlite3_stmt* raw = nullptr;
    // The file name is bound, never written into the statement.
    if (sqlite3_prepare_v2(source, "VACUUM INTO ?1", -1, &raw, nullptr) != SQLITE_OK)
        return failure(engineText(source));
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    const QByteArray name = QFile::encodeName(target);
    sqlite3_bind_text(raw, 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(raw) != SQLITE_DONE)
        return failure(engineText(source));
    return {};
}

Step backupStep(const QString& source, const QString& target)
{
    auto from = openForReading(source);
    if (!from)
        return failure(from.error());
    // The target was just made: a link in its place now is one put there
    // since, and the copy is not written through it. The engine refuses a link
    // anywhere in the path, so the folder goes by its real path.
    const QFileInfo made(target);
    const QString real = QFileInfo(made.absolutePath()).canonicalFilePath() + u'/' + made.fileName();
    auto to = openFile(real, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW);
    if (!to)
        return failure(to.error());
    sqlite3_backup* backup = sqlite3_backup_init(to->get(), "main", from->get(), "main");
    if (!backup)
        return failure(engineText(to->get()));
    const int stepped = sqlite3_backup_step(backup, AllPages);
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK)
        return failure(engineText(to->get()));
    // The copy stands alone: one file, without a write-ahead log beside it.
    if (sqlite3_exec(to->get(), "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return failure(engineText(to->get()));
    return {};
}

// Makes `target` with `write`; a target that this step made and could not
// finish is removed again, and one that existed before is left alone.
template <class Source, class Write>
Step writeNew(const Source& source, const QString& target, Write write)
{
    if (auto created = createTarget(target); !created)
        return created;
    Step written = write(source, target);
    if (written)
        written = syncFile(target, O_RDONLY | O_NOFOLLOW);
    if (!written)
        DatabaseCopy::discard(target);
    return written;
}

} // namespace

Step DatabaseCopy::compactInto(sqlite3* source, const QString& target)
{
    return writeNew(source, target, compactStep);
}

Step DatabaseCopy::copyInto(const QString& source, const QString& target)
{
    return writeNew(source, target, backupStep);
}

Step DatabaseCopy::checkIntegrity(const QString& file)
{
    auto db = openForReading(file);
    if (!db)
        return failure(db.error());
    const auto rows = rowsOf(db->get(), "PRAGMA integrity_check");
    if (!rows)
        return failure(rows.error());
    if (*rows != QStringList{QString::fromLatin1(IntegrityOk)})
        return failure(QStringLiteral("The database '%1' is damaged: %2").arg(file, rows->join(u"; ")));
    return {};
}

Step DatabaseCopy::checkSchema(const QString& file)
{
    auto db = openForReading(file);
    if (!db)
        return failure(db.error());
    const auto names = rowsOf(db->get(), "SELECT lower(name) FROM sqlite_schema WHERE type IN ('table', 'view')");
    if (!names)
        return failure(names.error());
    const QStringList missing = DatabaseFile::missingFrom(*names);
    if (!missing.isEmpty())
        return failure(QStringLiteral("The file '%1' is not a database of this server: it lacks %2.")
                           .arg(file, missing.join(u", ")));
    return {};
}

Step DatabaseCopy::replace(const QString& from, const QString& to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return failure(QStringLiteral("Cannot rename '%1' to '%2': %3")
                           .arg(from, to, QString::fromLocal8Bit(std::strerror(errno))));
    // The new name is on disk only once its folder is.
    return syncFile(QFileInfo(to).absolutePath(), O_RDONLY | O_DIRECTORY);
}

void DatabaseCopy::discard(const QString& file)
{
    QFile::remove(file);
}

} // namespace ov
