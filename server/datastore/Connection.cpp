#include "server/datastore/Connection.h"

#include <atomic>

#include "common/automation/Conversions.h"
#include "server/datastore/Command.h"
#include "server/datastore/DatabaseHold.h"
#include "server/datastore/ProgramFolderFile.h"
#include "server/datastore/ProgramFolderVfs.h"
#include "server/datastore/ReaderRows.h"
#include "server/datastore/Recordset.h"
#include "server/datastore/StatementStop.h"
#include "server/datastore/TextFolding.h"
#include "server/datastore/WriteAheadLogOwner.h"
#include "server/datastore/WriteTurn.h"

#include <QFileInfo>

#include <QFile>

#include <sqlite3.h>
#include <sys/stat.h>

#include <thread>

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

// Set once in a page's worker process, before its first connection.
std::atomic<bool> temporaryInMemory{false};

// The engine's own busy waits, try by try (sqlite3_busy_timeout), so that
// a wait of the server's connections keeps its pace.
constexpr int BusyDelaysMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
constexpr int BusyTotalsMs[] = {0, 1, 3, 8, 18, 33, 53, 78, 103, 128, 178, 228};
constexpr int BusyTries = static_cast<int>(std::size(BusyDelaysMs));
// A page's connection waits in slices this long, looking at its stop flag.
constexpr int PageWaitSliceMs = 10;
// How often an open tries again when the file it found was being replaced.
constexpr int OpenTries = 3;

std::optional<std::pair<quint64, quint64>> identityOf(const QString& file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return std::nullopt;
    return std::make_pair(static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino));
}

// Every opening of a file in the process gets a number of its own.
std::uint64_t nextOpening()
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

} // namespace

void Connection::keepTemporaryStoreInMemory()
{
    temporaryInMemory.store(true, std::memory_order_relaxed);
}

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

void Connection::closeUntilUsed()
{
    if (!db_)
        return;
    close();
    reopenOnUse_ = true;
}

bool Connection::openOrAtUse(const QString& file)
{
    if (open(file))
        return true;
    reopenOnUse_ = true;
    return false;
}

// A connection closed until used that cannot open now is tried again at its
// next use: each use waits for the file within its own wait.
bool Connection::reopen()
{
    reopenOnUse_ = false;
    if (open())
        return true;
    reopenOnUse_ = true;
    return false;
}

bool Connection::open()
{
    if (!QFileInfo::exists(ProgramFolderFile::resolved(file_))) {
        error_ = {SQLITE_CANTOPEN, Source, QStringLiteral("Could not find file '%1'.").arg(file_)};
        openFailed_ = error_;
        return false;
    }
    const bool opened = openFile(ProgramFolderFile::resolved(file_), SQLITE_OPEN_READWRITE);
    if (!opened)
        openFailed_ = error_;
    return opened;
}

bool Connection::create(const QString& file)
{
    file_ = file;
    return openFile(ProgramFolderFile::resolved(file_), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

// The file is opened by its path: should the path name another file once it
// is open (a compaction or a restore replaced it meanwhile), the connection
// opens the new one.
bool Connection::openFile(const QString& file, int flags)
{
    for (int tries = 1;; ++tries) {
        const auto before = identityOf(file);
        const OpenOutcome outcome = openOnce(file, flags);
        if (outcome == OpenOutcome::Failed)
            return false;
        if (outcome == OpenOutcome::Opened && identityOf(file) == before)
            return true;
        if (tries == OpenTries) {
            close();
            error_ = {SQLITE_BUSY, Source,
                      QStringLiteral("Cannot open '%1': the file was replaced at its path each time it was opened.").arg(file)};
            return false;
        }
    }
}

Connection::OpenOutcome Connection::openOnce(const QString& file, int flags)
{
    close();
    error_.clear();
    // Counted before the open: a replacement meanwhile is looked at by the next statement.
    replacementsSeen_ = WriteTurn::filesReplaced();
    sqlite3* db = nullptr;
    // What the statements attach by a relative name is the program folder's, as the file itself is.
    const int rc = sqlite3_open_v2(file.toUtf8().constData(), &db, flags, ProgramFolderVfs::name());
    if (rc != SQLITE_OK) {
        error_ = {rc, Source, QStringLiteral("Cannot open '%1': %2").arg(file, QString::fromUtf8(sqlite3_errstr(rc)))};
        sqlite3_close_v2(db);
        return OpenOutcome::Failed;
    }
    db_ = db;
    opening_ = nextOpening();
    opened_ = identityOf(file);
    statements_ = std::make_shared<StatementCache>(db_);
    if (!configure()) {
        const bool retired = DatabaseHold::retired(db_);
        const Failure why = error_;
        close();
        error_ = why;
        return retired ? OpenOutcome::Replaced : OpenOutcome::Failed;
    }
    if (DatabaseHold::retired(db_))
        return OpenOutcome::Replaced;
    if (notesLogOwner_)
        WriteAheadLogOwner::note(file);
    return OpenOutcome::Opened;
}

bool Connection::configure()
{
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_handler(db_, &Connection::busyWait, this);
    sqlite3_progress_handler(db_, StatementStop::CheckSteps, &Connection::progress, this);
    authorizer_->install(db_);
    if (!TextFolding::install(db_)) {
        error_ = engineError(Source);
        return false;
    }
    // Reading the schema is the first thing that fails on a file that is not a database.
    if (!runScript(QString::fromLatin1(Pragmas)) || !runScript(QStringLiteral("SELECT count(*) FROM sqlite_schema")))
        return false;
    if (temporaryInMemory.load(std::memory_order_relaxed) && !runScript(QStringLiteral("PRAGMA temp_store = MEMORY")))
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
    const auto now = identityOf(ProgramFolderFile::resolved(file_));
    if (!now)
        return QStringLiteral("The database file %1 is gone (deleted or renamed)").arg(file_);
    if (*now != *opened_)
        return QStringLiteral("The database file %1 is another file now (replaced)").arg(file_);
    return std::nullopt;
}

bool Connection::replacedByMaintenance() const
{
    return fileLeftItsPath() && DatabaseHold::retired(db_);
}

void Connection::followReplacedFile()
{
    if (!db_ || transactionDepth_ > 0 || inTransaction())
        return;
    // No file was replaced since the last look: this one was not (a look is a system call).
    const std::int64_t replacements = WriteTurn::filesReplaced();
    if (replacements == replacementsSeen_)
        return;
    if (!replacedByMaintenance()) {
        replacementsSeen_ = replacements;
        return;
    }
    open();
}

void Connection::setBusyTimeout(int ms)
{
    busyTimeoutMs_ = ms;
}

// As the engine's own busy timeout, besides: a server connection says it
// waits, so that pages let it go first; a page's connection stops waiting
// once its page is stopped, and its hold of the lock is counted from the
// try that gets it.
int Connection::busyWait(void* self, int tries)
{
    auto* c = static_cast<Connection*>(self);
    // A file the maintenance replaced stays held: the statement goes to the new file instead.
    if (DatabaseHold::retired(c->db_))
        return 0;
    int delay = tries < BusyTries ? BusyDelaysMs[tries] : BusyDelaysMs[BusyTries - 1];
    const int prior = tries < BusyTries ? BusyTotalsMs[tries]
                                        : BusyTotalsMs[BusyTries - 1] + delay * (tries - BusyTries + 1);
    if (prior + delay > c->busyTimeoutMs_) {
        delay = c->busyTimeoutMs_ - prior;
        if (delay <= 0)
            return 0;
    }
    if (!c->isConfinedToPage()) {
        WriteTurn::serverWaits(!c->waitAnnounced_);
        c->waitAnnounced_ = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        return 1;
    }
    // While it waits, the page holds no write lock that keeps the server waiting.
    if (c->holdingWrite_)
        WriteTurn::pageHolds(false);
    for (int slept = 0; slept < delay; slept += PageWaitSliceMs) {
        if (StatementStop::isRequested())
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(PageWaitSliceMs, delay - slept)));
    }
    if (!awaitServersBeforeRetry(c->db_))
        return 0;
    c->holdSince_ = std::chrono::steady_clock::now();
    if (c->holdingWrite_)
        WriteTurn::pageHolds(true);
    return 1;
}

// A server's writer that began to wait while the page waited goes first here
// too, not only at the start of the page's write: else a page already waiting
// takes the lock the moment it is let go, one after another. The page waits
// for it only while its statement holds no transaction: the engine then asks
// at the start of one, having let go of every lock the statement took. Within
// one (a read, a commit, a fresh file switched to the log's mode) the page
// holds a lock of the file, which the server's writer may be the one waiting
// for: each would wait for the other until the server's wait ran out.
bool Connection::awaitServersBeforeRetry(sqlite3* db)
{
    return sqlite3_txn_state(db, nullptr) != SQLITE_TXN_NONE
           || WriteTurn::awaitPageTurn([] { return StatementStop::isRequested(); });
}

// A write is stopped only while its transaction is open: once the engine has
// committed it (the last look at the flag comes after the commit), stopping
// would call a written change failed.
int Connection::progress(void* self)
{
    auto* c = static_cast<Connection*>(self);
    if (c->holdingWrite_ && sqlite3_txn_state(c->db_, nullptr) != SQLITE_TXN_WRITE)
        return 0;
    if (StatementStop::isRequested())
        return 1;
    if (c->holdingWrite_ && !WriteTurn::endedFromOutside()
        && std::chrono::steady_clock::now() - c->holdSince_ > std::chrono::milliseconds(PageWriteHoldMs)) {
        c->heldTooLong_ = true;
        return 1;
    }
    return 0;
}

void Connection::endServerWait()
{
    if (!waitAnnounced_)
        return;
    waitAnnounced_ = false;
    WriteTurn::serverDone();
}

bool Connection::inTransaction() const
{
    return db_ && sqlite3_get_autocommit(db_) == 0;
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
        runScript(refusingFailure() ? QStringLiteral("PRAGMA query_only = ON") : QStringLiteral("PRAGMA query_only = OFF"));
}

bool Connection::checkpointIntoOpenFile()
{
    return db_ && sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) == SQLITE_OK;
}

void Connection::close()
{
    statements_.reset(); // finalizes the idle statements; lent ones finalize when dropped
    // The engine leaves the log of a file that left its path where it is. A
    // file the maintenance replaced has none: the log at the path is the new file's.
    if (db_ && fileLeftItsPath() && !DatabaseHold::retired(db_))
        checkpointIntoOpenFile();
    if (db_)
        sqlite3_close_v2(db_); // statements still held by recordsets are finalized with them
    db_ = nullptr;
    reopenOnUse_ = false;
    closedFor_.clear();
    openFailed_.reset();
    endServerWait();
    transactionDepth_ = 0;
    refusal_.reset(); // the refusal was the closed handle's
}

void Connection::closeFor(const QString& why)
{
    close();
    closedFor_ = why;
}

Failure Connection::engineError(const QString& source) const
{
    if (!db_ && !closedFor_.isEmpty())
        return {StoreErrors::ObjectClosed, source, closedFor_};
    if (!db_ && openFailed_)
        return {openFailed_->code, source, openFailed_->description};
    if (!db_)
        return {StoreErrors::ObjectClosed, source, QStringLiteral("Operation is not allowed when the object is closed.")};
    const int code = sqlite3_extended_errcode(db_);
    if (stepFailure_)
        return {stepFailure_->code, source, stepFailure_->description};
    if (code == SQLITE_AUTH && authorizer_->refusal())
        return {authorizer_->refusal()->code, source, authorizer_->refusal()->description};
    return refusedOr({code, source, QString::fromUtf8(sqlite3_errmsg(db_))});
}

Failure Connection::refusedOr(Failure engine) const
{
    const int primary = engine.code & 0xff;
    if (primary == SQLITE_READONLY && refusingFailure())
        return *refusingFailure();
    if ((primary == SQLITE_READONLY || primary == SQLITE_BUSY) && DatabaseHold::retired(db_))
        engine.description = QStringLiteral("The database file %1 was replaced by a compaction or a restore while "
                                            "this statement waited for it: nothing of it was written. Run it again; "
                                            "the connection goes on with the new file.")
                                 .arg(file_);
    return engine;
}

bool Connection::executeScript(const QString& sql)
{
    followReplacedFile();
    return runScript(sql);
}

bool Connection::runScript(const QString& sql)
{
    if (!isOpen()) {
        error_ = engineError(Source);
        return false;
    }
    char* message = nullptr;
    // The layer's own scripts: the schema, the connection's settings.
    int rc;
    {
        StatementAuthorizer::Trusted trusted(*authorizer_);
        rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message);
    }
    endServerWait();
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
    followReplacedFile();
    stepFailure_.reset();
    authorizer_->clearRefusal();
    if (!isOpen() || !statements_) {
        StatementCache::Compiled none;
        none.resultCode = SQLITE_MISUSE;
        return none;
    }
    const QByteArray text = sql.toUtf8();
    const StatementAuthorizer::Naming naming(*authorizer_, text.constData());
    return statements_->acquire(text);
}

int Connection::runSteps(sqlite3_stmt* statement, const std::function<int()>& steps)
{
    stepFailure_.reset();
    authorizer_->clearRefusal();
    // A statement may be refused while it runs (VACUUM's own transaction).
    const StatementAuthorizer::Naming naming(*authorizer_, sqlite3_sql(statement));
    if (!isConfinedToPage()) {
        const int rc = steps();
        endServerWait();
        return rc;
    }
    if (sqlite3_stmt_readonly(statement))
        return steps();
    return pageWrite(steps);
}

int Connection::pageWrite(const std::function<int()>& steps)
{
    if (!WriteTurn::awaitPageTurn([] { return StatementStop::isRequested(); })) {
        stepFailure_ = Failure{SQLITE_INTERRUPT, Source, QStringLiteral("interrupted")};
        return SQLITE_INTERRUPT;
    }
    const sqlite3_int64 changesBefore = sqlite3_total_changes64(db_);
    holdSince_ = std::chrono::steady_clock::now();
    heldTooLong_ = false;
    holdingWrite_ = true;
    WriteTurn::pageHolds(true);
    const int rc = steps();
    WriteTurn::pageHolds(false);
    holdingWrite_ = false;
    if (heldTooLong_ && rc != SQLITE_DONE)
        stepFailure_ = undoneWhole(changesBefore) ? tooLongUndone() : tooLongUnknown();
    return rc;
}

// Undone whole: the engine left no transaction open and counted no change of
// the statement (it counts a statement's rows only once it has finished).
bool Connection::undoneWhole(sqlite3_int64 changesBefore) const
{
    return sqlite3_get_autocommit(db_) != 0 && sqlite3_txn_state(db_, nullptr) != SQLITE_TXN_WRITE
           && sqlite3_total_changes64(db_) == changesBefore;
}

Failure Connection::tooLongUndone()
{
    return Failure{StoreErrors::ChangeTookTooLong, Source,
                   QStringLiteral("The change held the database's write lock longer than %1 ms and was undone whole: a "
                                  "page changes many rows in parts that a rerun skips (see \"A change over many "
                                  "rows\" in docs/console-pages.md).")
                       .arg(PageWriteHoldMs)};
}

Failure Connection::tooLongUnknown()
{
    return Failure{StoreErrors::ChangeOutcomeUnknown, Source,
                   QStringLiteral("The change held the database's write lock longer than %1 ms and was stopped, but "
                                  "whether it was written cannot be told: read the rows back before running it again "
                                  "(see \"A change over many rows\" in docs/console-pages.md).")
                       .arg(PageWriteHoldMs)};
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

std::optional<Failure> Connection::refusalToOpen(const QString& file)
{
    const auto refused = [&file](const char* why) {
        return Failure{SQLITE_CANTOPEN, Source, QString::fromLatin1(why).arg(file)};
    };
    switch (ProgramFolderFile::of(file)) {
    case ProgramFolderFile::Place::Inside:
        return std::nullopt;
    case ProgramFolderFile::Place::Missing:
        return refused("Could not find file '%1'.");
    case ProgramFolderFile::Place::Outside:
        return refused("The file '%1' is not inside the program folder.");
    case ProgramFolderFile::Place::NotAFile:
        return refused("'%1' is no file (a folder, a socket or a pipe).");
    case ProgramFolderFile::Place::ServersOwn:
        break;
    }
    return refused("The file '%1' is one of the server's own (its database's journals, its kept writes, its "
                   "settings, its lock or its socket): the data objects open only a database file.");
}

Expected<void> Connection::openNamed(const QString& file)
{
    const QString target = file.isEmpty() ? file_ : file;
    if (const std::optional<Failure> refused = refusalToOpen(target)) {
        error_ = *refused;
        return Unexpected(error_);
    }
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
        // The rows are fetched at once: a statement that fails at any row
        // fails here, as one that cannot compile does.
        .method(QStringLiteral("Execute"), [failed](Connection& c, const QString& sql) {
            auto rs = c.execute(sql);
            if (!rs->isOpen())
                return failed(c);
            const Expected<RecordsetPtr> rows = rowsOf(rs);
            return rows ? DispatchResult(Variant(DispatchPtr(rs))) : DispatchResult::failure(rows.error());
        })
        .get(QStringLiteral("State"), [](Connection& c) { return std::int32_t{c.isOpen() ? StateOpen : StateClosed}; })
        .get(QStringLiteral("ConnectionString"), [](Connection& c) { return c.file_; })
        .let(QStringLiteral("ConnectionString"), [](Connection& c, const QString& file) -> Expected<void> {
            if (const std::optional<Failure> refused = refusalToOpen(file)) {
                c.error_ = *refused;
                return Unexpected(c.error_);
            }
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
