#include "server/datastore/DatabaseFile.h"

#include "server/datastore/DatabaseFileMode.h"
#include "server/datastore/Recordset.h"
#include "server/datastore/Schema.h"
#include "server/datastore/StatusFieldDefaults.h"
#include "server/datastore/Transaction.h"
#include "server/datastore/WriteAheadLogOwner.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace ov {

namespace {

const QString Source = QStringLiteral("Orvane.Database");

QStringList existingObjects(Connection& connection)
{
    QStringList names;
    auto rs = connection.execute(QStringLiteral("SELECT name FROM sqlite_schema WHERE type IN ('table', 'view')"));
    for (; !rs->eof(); rs->moveNext())
        names << rs->value(0).asString().toLower();
    return names;
}

// What SQLite or the server keeps beside a database while it holds writes
// not yet in the file: the write-ahead log, the rollback journal and the
// journal of the money writes the store could not take (KeptWrites).
const char* const PendingWriteSuffixes[] = {"-wal", "-journal", "-kept"};
// The journal of money writes is there, empty, while a server runs (its room
// set aside), so a killed one leaves it: up to its header it holds no write.
constexpr off_t EmptyKeptJournalBytes = 8;

QStringList pendingWriteFiles(const QString& file)
{
    QStringList found;
    for (const char* suffix : PendingWriteSuffixes) {
        const QString name = file + QLatin1String(suffix);
        struct stat info {};
        if (::lstat(QFile::encodeName(name).constData(), &info) != 0)
            continue;
        const bool emptyJournal = QLatin1String(suffix) == QLatin1String("-kept") && S_ISREG(info.st_mode)
                                  && info.st_size <= EmptyKeptJournalBytes;
        if (!emptyJournal)
            found << name;
    }
    return found;
}

// The first of the database's files that is there and that the server's user
// cannot write, with the system's reason; nothing when all can be written.
// SQLite would open such a database for reading only, without a word.
std::optional<QString> unwritable(const QString& file)
{
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const QByteArray name = QFile::encodeName(file + QLatin1String(suffix));
        if (::access(name.constData(), F_OK) != 0 || ::access(name.constData(), W_OK) == 0)
            continue;
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        return *suffix ? file + QLatin1String(suffix) + QStringLiteral(": ") + reason : reason;
    }
    return std::nullopt;
}

Failure notWritable(const QString& file, const QString& reason)
{
    return Failure{SQLITE_READONLY, Source, QStringLiteral("The database %1 cannot be written: %2").arg(file, reason)};
}

// Checked before SQLite opens the file, which would leave its log and index
// beside a read-only file with that file's rights, or make a new database.
Expected<void> usableBeforeOpen(const QString& file, bool exists)
{
    if (exists) {
        if (const std::optional<QString> reason = unwritable(file))
            return Unexpected(notWritable(file, *reason));
        if (const std::optional<QString> foreign = WriteAheadLogOwner::foreignLog(file))
            return Unexpected(Failure{SQLITE_CANTOPEN, Source, *foreign});
        return {};
    }
    // A new database beside them would take the place of the one they belong to:
    // SQLite would apply a stray log to it or drop it, and every bill would be gone.
    if (const QStringList pending = pendingWriteFiles(file); !pending.isEmpty())
        return Unexpected(Failure{SQLITE_CANTOPEN, Source,
                                  QStringLiteral("The database %1 is missing, but files of its writes remain: %2. No new "
                                                 "database is made beside them: put the database back, or move them away.")
                                      .arg(file, pending.join(QStringLiteral(", ")))});
    return {};
}

// Takes the write lock and lets it go, writing nothing. Only a database that
// refuses writes as such fails; one whose lock another program holds is
// taken as it is, as any later write would.
Expected<void> acceptsWrites(Connection& connection)
{
    if (connection.isReadOnly())
        return Unexpected(Failure{SQLITE_READONLY, Source, QStringLiteral("it opens for reading only")});
    if (!connection.executeScript(QStringLiteral("BEGIN IMMEDIATE"))) {
        if ((connection.lastError().code & 0xff) == SQLITE_READONLY)
            return Unexpected(connection.lastError());
        return {};
    }
    connection.executeScript(QStringLiteral("ROLLBACK"));
    return {};
}

} // namespace

QStringList DatabaseFile::missingObjects(Connection& connection)
{
    return missingFrom(existingObjects(connection));
}

QStringList DatabaseFile::missingFrom(const QStringList& existing)
{
    QStringList missing;
    for (const TableDefinition& t : Schema::tables())
        if (!existing.contains(t.name.toLower()))
            missing << t.name;
    for (const ViewDefinition& v : Schema::views())
        if (!existing.contains(v.name.toLower()))
            missing << v.name;
    return missing;
}

// A new database also gets its status columns, so that a console shows them
// before any page has written them.
Expected<void> DatabaseFile::createSchema(Connection& connection)
{
    Transaction transaction(connection);
    for (const QString& statement : Schema::createStatements() + StatusFieldDefaults::insertStatements())
        if (!connection.executeScript(statement))
            return Unexpected(connection.lastError());
    if (!transaction.commit())
        return Unexpected(connection.lastError());
    return {};
}

Expected<void> DatabaseFile::openOrCreate(Connection& connection, const QString& file)
{
    const bool exists = QFileInfo::exists(file);
    if (Expected<void> usable = usableBeforeOpen(file, exists); !usable)
        return usable;
    if (!exists && !DatabaseFileMode::createRestricted(file))
        return Unexpected(Failure{SQLITE_CANTOPEN, Source,
                             QStringLiteral("The database %1 cannot be created: %2")
                                 .arg(file, QString::fromLocal8Bit(std::strerror(errno)))});
    connection.noteLogOwner();
    if (!(exists ? connection.open(file) : connection.create(file))) {
        Failure error = connection.lastError();
        error.description = QStringLiteral("The database %1 cannot be opened: %2").arg(file, error.description);
        return Unexpected(error);
    }
    // A server that cannot write would refuse every shift and logon while it said it runs.
    if (const Expected<void> writable = acceptsWrites(connection); !writable) {
        connection.close();
        return Unexpected(notWritable(file, unwritable(file).value_or(writable.error().description)));
    }
    if (existingObjects(connection).isEmpty()) {
        Expected<void> created = createSchema(connection);
        if (!created)
            connection.close();
        return created;
    }
    const QStringList missing = missingObjects(connection);
    if (!missing.isEmpty()) {
        connection.close();
        return Unexpected(Failure{StoreErrors::NotADatabase, Source,
                             QStringLiteral("The database %1 is not the server's database: it lacks %2.")
                                 .arg(file, missing.join(QStringLiteral(", ")))});
    }
    return {};
}

} // namespace ov
