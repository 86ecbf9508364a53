#include "server/datastore/Connection.h"

#include "common/automation/Conversions.h"
#include "server/datastore/Command.h"
#include "server/datastore/ProgramFolderFile.h"
#include "server/datastore/Recordset.h"
#include "server/datastore/StatementStop.h"
#include "server/datastore/WriteAheadLogOwner.h"

#include <QFileInfo>

#include <QFile>

#include <sqlite3.h>
#include <sys/stat.h>

namespace ov {

namespace {

const QString Source = QStringLiteral("Orvane.Connection");
constexpr int StateClosed = 0;
constexpr int StateOpen = 1;

// WAL lets the pages' own connections read while the server writes; with
// synchronous FULL every commit is on disk before it returns.
constexpr const char* Pragmas =
    "PRAGMA journal_mode = WAL;"
    "PRAGMA synchronous = FULL;"
    "PRAGMA foreign_keys = OFF;";

std::optional<std::pair<quint64, quint64>> identityOf(const QString& file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return std::nullopt;
    return std::make_pair(static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino));
}

} // namespace

ConnectionPtr Connection::create()
{
    return ConnectionPtr(new Connection());
}

Connection::~Connection()
{
    close();
}

bool Connection::open(const QString& file)
{
    file_ = file;
    return open();
}

bool Connection::open()
{
    if (!QFileInfo::exists(file_)) {
        error_ = {SQLITE_CANTOPEN, Source, QStringLiteral("Could not find file '%1'.").arg(file_)};
        return false;
    }
    return openFile(file_, SQLITE_OPEN_READWRITE);
}

bool Connection::create(const QString& file)
{
    file_ = file;
    return openFile(file_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

bool Connection::openFile(const QString& file, int flags)
{
    close();
    error_.clear();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        error_ = {rc, Source, QStringLiteral("Cannot open '%1': %2").arg(file, QString::fromUtf8(sqlite3_errstr(rc)))};
        sqlite3_close_v2(db);
        return false;
    }
    db_ = db;
    opened_ = identityOf(file);
    statements_ = std::make_shared<StatementCache>(db_);
    if (!configure()) {
        const Failure why = error_;
        close();
        error_ = why;
        return false;
    }
    if (notesLogOwner_)
        WriteAheadLogOwner::note(file);
    return true;
}

bool Connection::configure()
{
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busyTimeoutMs_);
    sqlite3_progress_handler(db_, StatementStop::CheckSteps, &StatementStop::progress, nullptr);
    authorizer_->install(db_);
    // Reading the schema is the first thing that fails on a file that is not a database.
    if (!executeScript(QString::fromLatin1(Pragmas)) || !executeScript(QStringLiteral("SELECT count(*) FROM sqlite_schema")))
        return false;
    if (hold_)
        applyQueryOnly();
    return true;
}

bool Connection::isReadOnly() const
{
    return db_ != nullptr && sqlite3_db_readonly(db_, "main") == 1;
}

// The path names another file, or none: the open file may be read on, but
// nothing written to it reaches the file that the path now names.
std::optional<QString> Connection::fileLeftItsPath() const
{
    if (!db_ || !opened_)
        return std::nullopt;
    const auto now = identityOf(file_);
    if (!now)
        return QStringLiteral("The database file %1 is gone (deleted or renamed)").arg(file_);
    if (*now != *opened_)
        return QStringLiteral("The database file %1 is another file now (replaced)").arg(file_);
    return std::nullopt;
}

void Connection::setBusyTimeout(int ms)
{
    busyTimeoutMs_ = ms;
    if (db_)
        sqlite3_busy_timeout(db_, ms);
}

void Connection::holdWrites(const Failure& why)
{
    hold_ = why;
    applyQueryOnly();
}

void Connection::releaseWrites()
{
    if (!hold_)
        return;
    hold_.reset();
    applyQueryOnly();
}

// The engine itself refuses the writes, whichever object of the layer runs them.
void Connection::applyQueryOnly()
{
    if (db_)
        executeStatement(refusingFailure() ? QStringLiteral("PRAGMA query_only = ON") : QStringLiteral("PRAGMA query_only = OFF"));
}

bool Connection::checkpointIntoOpenFile()
{
    return db_ && sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) == SQLITE_OK;
}

void Connection::close()
{
    statements_.reset(); // finalizes the idle statements; lent ones finalize when dropped
    // The engine leaves the log of a file that left its path where it is.
    if (db_ && fileLeftItsPath())
        checkpointIntoOpenFile();
    if (db_)
        sqlite3_close_v2(db_); // statements still held by recordsets are finalized with them
    db_ = nullptr;
    transactionDepth_ = 0;
    refusal_.reset(); // the refusal was the closed handle's
}

Failure Connection::engineError(const QString& source) const
{
    // The engine has no error of its own for a statement it never ran.
    if (gateRefused_)
        return {SQLITE_ABORT, source, QStringLiteral("The server is stopping: the change was not made.")};
    if (!db_)
        return {StoreErrors::ObjectClosed, source, QStringLiteral("Operation is not allowed when the object is closed.")};
    return refusedOr({sqlite3_extended_errcode(db_), source, QString::fromUtf8(sqlite3_errmsg(db_))});
}

Failure Connection::refusedOr(Failure engine) const
{
    if (refusingFailure() && (engine.code & 0xff) == SQLITE_READONLY)
        return *refusingFailure();
    return engine;
}

bool Connection::executeScript(const QString& sql)
{
    if (!db_) {
        error_ = engineError(Source);
        return false;
    }
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        error_ = refusedOr({sqlite3_extended_errcode(db_), Source, QString::fromUtf8(message ? message : sqlite3_errstr(rc))});
        sqlite3_free(message);
        return false;
    }
    return true;
}

std::vector<ReadColumn> Connection::columnsRead(const QString& sql)
{
    return db_ ? authorizer_->columnsRead(db_, sql.toUtf8()) : std::vector<ReadColumn>{};
}

StatementCache::Compiled Connection::prepare(const QString& sql)
{
    gateRefused_ = false;
    if (!statements_) {
        StatementCache::Compiled none;
        none.resultCode = SQLITE_MISUSE;
        return none;
    }
    return statements_->acquire(sql.toUtf8());
}

int Connection::runSteps(sqlite3_stmt* statement, const std::function<int()>& steps)
{
    gateRefused_ = false;
    if (!writeGate_ || sqlite3_stmt_readonly(statement))
        return steps();
    int rc = SQLITE_ABORT;
    if (!writeGate_([&] { rc = steps(); })) {
        gateRefused_ = true;
        error_ = engineError(Source);
    }
    return rc;
}

bool Connection::executeStatement(const QString& sql)
{
    if (!db_) {
        error_ = engineError(Source);
        return false;
    }
    StatementCache::Compiled compiled = prepare(sql);
    int rc = compiled.resultCode;
    if (rc == SQLITE_OK && compiled.statement) {
        sqlite3_stmt* statement = compiled.statement.get();
        rc = runSteps(statement, [statement] {
            int last;
            while ((last = sqlite3_step(statement)) == SQLITE_ROW) {
            }
            return last;
        });
        if (rc == SQLITE_DONE)
            return true;
    }
    error_ = engineError(Source);
    return false;
}

RecordsetPtr Connection::execute(const QString& sql)
{
    auto command = Command::create(std::static_pointer_cast<Connection>(shared_from_this()), sql);
    auto rs = Recordset::create();
    if (!rs->openReadOnly(command))
        error_ = rs->lastError();
    return rs;
}

const Failure& Connection::outsideProgramFolder(const QString& file)
{
    error_ = {SQLITE_CANTOPEN, Source, QStringLiteral("The file '%1' is not inside the program folder.").arg(file)};
    return error_;
}

Expected<void> Connection::openNamed(const QString& file)
{
    const QString target = file.isEmpty() ? file_ : file;
    if (QFileInfo::exists(target) && !ProgramFolderFile::holds(target))
        return Unexpected(outsideProgramFolder(target));
    if (file.isEmpty() ? open() : open(file))
        return {};
    return Unexpected(error_);
}

const MemberTable<Connection>& Connection::members()
{
    const auto failed = [](const Connection& c) {
        return DispatchResult::failure(c.error_);
    };
    static const MemberTable<Connection> table = MemberTable<Connection>(QStringLiteral("Connection"))
        // Without a file, Open opens the one ConnectionString names.
        .method(QStringLiteral("Open"), [](Connection& c, const QString& file) { return c.openNamed(file); },
                defaults(QString()))
        .method(QStringLiteral("Close"), &Connection::close)
        .method(QStringLiteral("Execute"), [failed](Connection& c, const QString& sql) {
            auto rs = c.execute(sql);
            return rs->isOpen() ? DispatchResult(Variant(DispatchPtr(rs))) : failed(c);
        })
        .get(QStringLiteral("State"), [](Connection& c) { return std::int32_t{c.isOpen() ? StateOpen : StateClosed}; })
        .get(QStringLiteral("ConnectionString"), [](Connection& c) { return c.file_; })
        .let(QStringLiteral("ConnectionString"), [](Connection& c, const QString& file) -> Expected<void> {
            if (!ProgramFolderFile::holds(file))
                return Unexpected(c.outsideProgramFolder(file));
            c.setConnectionString(file);
            return {};
        });
    return table;
}

int Connection::changedRows() const
{
    return db_ ? sqlite3_changes(db_) : 0;
}

std::int32_t Connection::lastInsertedKey() const
{
    return db_ ? static_cast<std::int32_t>(sqlite3_last_insert_rowid(db_)) : 0;
}

} // namespace ov
