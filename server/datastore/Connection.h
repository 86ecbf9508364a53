#pragma once

#include "common/automation/MemberTable.h"
#include "server/datastore/StatementAuthorizer.h"
#include "server/datastore/StatementCache.h"
#include "server/datastore/StoreError.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace ov {

class Connection;
class Recordset;
using ConnectionPtr = std::shared_ptr<Connection>;
using RecordsetPtr = std::shared_ptr<Recordset>;

// The server's connection to its SQLite database file.
//
//   auto cnn = Connection::create();
//   if (!cnn->open(path)) log(cnn->lastError().toString());
//
// Every open sets the journal to WAL with synchronous FULL: a committed change
// survives a crash of the process and a power cut. No statement reaches a file
// outside the program folder (StatementAuthorizer), nor does the Open member. Each statement and each
// recordset Update commits on its own unless a Transaction is open.
// One thread uses a connection at a time.
//
// A page's connection (confineToPage) runs on the page's worker, reads and
// writes, beside the server's loop. Its statements follow the page's rules
// (no transaction statement, no pragma but those that read: StatementAuthorizer),
// a write of it starts only when none of the server's own connections waits
// for the write lock (WriteTurn), and it holds that lock at most
// PageWriteHoldMs: a longer change is stopped and undone whole
// (ChangeTookTooLong). So a page never keeps the lock from the loop's money
// writes longer than that bound, well inside their LoopBusyTimeoutMs.
class Connection : public Dispatchable<Connection> {
public:
    // How long a write waits for another connection's write lock before failing.
    static constexpr int BusyTimeoutMs = 2000;
    // The same for a connection whose writes run on the server's event loop,
    // which answers nobody while it waits: ample for another program's ordinary
    // write, short for the stations and consoles waiting behind it.
    static constexpr int LoopBusyTimeoutMs = 250;
    // The longest a statement of a page's connection holds the write lock
    // (from its first write, a wait for the lock not counted) before it is
    // stopped and undone: well below LoopBusyTimeoutMs, so that a money write
    // of the loop waiting behind it, and the station waiting for that, go on
    // within a fraction of their wait.
    static constexpr int PageWriteHoldMs = 100;

    static ConnectionPtr create();
    // From now on, every connection this process opens keeps the engine's
    // temporary tables and sort spills in memory, never in files: in a page's
    // worker they count under the page's memory limit, never on the disk.
    static void keepTemporaryStoreInMemory();
    ~Connection();

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens an existing database file; a missing file or one that is not a
    // database fails. create() makes a new, empty file instead.
    bool open(const QString& file);
    bool create(const QString& file);
    // Opens again with the file of the last open (the connection string).
    bool open();
    // Whether the file this connection has open was replaced at its path by
    // the server's compaction or restore (DatabaseHold): before its next
    // statement outside a transaction the connection opens the new file, and
    // the engine refuses every write to the old one.
    bool replacedByMaintenance() const;
    void close();
    // Closed until opened again, each statement meanwhile refused at once
    // with `why` (ObjectClosed): the server's maintenance has the file.
    void closeFor(const QString& why);
    // Closes until the connection is next used, then opens again on the file
    // at the path of the last open (the server compacts or restores that
    // file meanwhile: this connection does not keep it open against that).
    void closeUntilUsed();
    // Opens on `file`; should that fail (the maintenance holds the file
    // longer than the wait), it is tried again at the next use, as after
    // closeUntilUsed.
    bool openOrAtUse(const QString& file);
    // A connection closed until used opens again here.
    bool isOpen() const { return db_ != nullptr || (reopenOnUse_ && const_cast<Connection*>(this)->reopen()); }
    // Open, but only for reading: SQLite opens a file its user cannot write so.
    bool isReadOnly() const;

    QString connectionString() const { return file_; }
    // Nothing while the file at the path of the last open is the file this
    // connection opened; otherwise what became of it (deleted, renamed or
    // replaced by another file), in words.
    std::optional<QString> fileLeftItsPath() const;
    // Open now on `file` as named, and that name still the file it opened
    // (not replaced, moved or removed since).
    bool isOpenOn(const QString& file) const { return db_ && file_ == file && !fileLeftItsPath(); }
    void setConnectionString(const QString& file) { file_ = file; }
    // Everything in the log goes into the file this connection opened, and
    // the log is emptied: once that file has left its path, the log at the
    // path would otherwise be read into whatever file is there now. A close
    // does it, too, for a file that left its path. False when it could not
    // finish (a reader holds the log).
    bool checkpointIntoOpenFile();
    // The server's own database: every open notes the log beside the file as
    // that file's (WriteAheadLogOwner).
    void noteLogOwner() { notesLogOwner_ = true; }

    // Runs statements without parameters, separated by ';' (schema, pragmas).
    bool executeScript(const QString& sql);
    // Runs one statement directly on the connection and returns its rows in a
    // read-only recordset; not open when the statement failed.
    RecordsetPtr execute(const QString& sql);
    // Runs one statement without parameters and rows (BEGIN, SAVEPOINT, ...)
    // through the statement cache.
    bool executeStatement(const QString& sql);

    // One statement compiled on this connection, from the cache when the same
    // text was compiled before; the handle returns it there when dropped.
    StatementCache::Compiled prepare(const QString& sql);
    // The table columns that the statement reads; none when it does not compile.
    std::vector<ReadColumn> columnsRead(const QString& sql);
    // How many compiled statements wait in the cache.
    int cachedStatements() const { return statements_ ? statements_->idleCount() : 0; }

    const Failure& lastError() const { return error_; }

    // How long a write waits for another connection's write lock (BusyTimeoutMs
    // after every open); kept across a reopen.
    void setBusyTimeout(int ms);
    // From now on every write on this connection, inside a transaction or not,
    // is refused at once with `why`, and no transaction begins (so none waits
    // for the write lock), until releaseWrites(); kept across a reopen.
    void holdWrites(const Failure& why);
    void releaseWrites();
    bool writesHeld() const { return hold_.has_value(); }

    // From now on a page's connection (see above); kept across a reopen.
    void confineToPage() { authorizer_->confine(); }
    bool isConfinedToPage() const { return authorizer_->isConfined(); }
    // Whether a transaction is open on the connection (one a page's statement
    // left would hold the write lock).
    bool inTransaction() const;
    // Steps through a statement with `steps` (which returns the last result
    // code); a write of a page's connection waits for its turn and is held to
    // PageWriteHoldMs.
    int runSteps(sqlite3_stmt* statement, const std::function<int()>& steps);

    // For the layer's own classes.
    sqlite3* handle() const { return db_; }
    // Which opening of a file this connection holds now: never the same for
    // two openings in the process, 0 while it holds none. A new handle may be
    // given the address of one closed before it; this tells them apart.
    std::uint64_t opening() const { return db_ ? opening_ : 0; }
    int transactionDepth() const { return transactionDepth_; }
    // The rows that the last finished write changed.
    int changedRows() const;
    // The key of the row that the last insert added.
    std::int32_t lastInsertedKey() const;
    void setError(const Failure& error) { error_ = error; }
    // The engine's last error on this connection, with the given source; a
    // write refused because a transaction did not begin gives that begin's failure.
    Failure engineError(const QString& source) const;

    // Why the data objects may not open the file at `file` by that name
    // (ProgramFolderFile), as Open fails; nothing when they may.
    static std::optional<Failure> refusalToOpen(const QString& file);

    static const MemberTable<Connection>& members();

private:
    friend class Transaction;
    Connection() = default;
    enum class OpenOutcome { Opened, Failed, Replaced };
    bool openFile(const QString& file, int flags);
    OpenOutcome openOnce(const QString& file, int flags);
    // Before a statement: a file the maintenance replaced is left for the new one.
    void followReplacedFile();
    // executeScript without following (the connection's own settings).
    bool runScript(const QString& sql);
    bool reopen();
    bool configure();
    // The pages' Open: only a file inside the program folder (a page sets
    // ConnectionString only to one, too).
    Expected<void> openNamed(const QString& file);
    Failure refusedOr(Failure engine) const;
    // The failure that refuses a write now, when one does.
    const std::optional<Failure>& refusingFailure() const { return refusal_ ? refusal_ : hold_; }
    // query_only follows the refusal and the hold.
    void applyQueryOnly();
    // The engine's busy handler and progress callback of this connection.
    static int busyWait(void* self, int tries);
    static int progress(void* self);
    // In a page's busy wait, before it tries again: false when the page was stopped.
    static bool awaitServersBeforeRetry(sqlite3* db);
    int pageWrite(const std::function<int()>& steps);
    bool undoneWhole(long long changesBefore) const;
    static Failure tooLongUndone();
    static Failure tooLongUnknown();
    // A wait of this server connection for the lock is over.
    void endServerWait();

    sqlite3* db_ = nullptr;
    std::uint64_t opening_ = 0;
    std::shared_ptr<StatementCache> statements_;
    std::unique_ptr<StatementAuthorizer> authorizer_ = std::make_unique<StatementAuthorizer>();
    QString file_;
    Failure error_;
    int transactionDepth_ = 0;
    // Set while a transaction that did not begin refuses the writes.
    std::optional<Failure> refusal_;
    // Set while the writes are held (holdWrites).
    std::optional<Failure> hold_;
    int busyTimeoutMs_ = BusyTimeoutMs;
    // While a page's write steps: when it began to hold the lock (a wait for
    // the lock starts it again), and whether it held it too long.
    bool holdingWrite_ = false;
    std::chrono::steady_clock::time_point holdSince_{};
    bool heldTooLong_ = false;
    // Set while this server connection said it waits for the lock (WriteTurn).
    bool waitAnnounced_ = false;
    // Why the last statement stepped was stopped by this layer, when it was.
    std::optional<Failure> stepFailure_;
    // The device and inode of the file as it was opened.
    std::optional<std::pair<quint64, quint64>> opened_;
    // The files replaced (WriteTurn::filesReplaced) when the file was last looked at.
    std::int64_t replacementsSeen_ = -1;
    bool notesLogOwner_ = false;
    bool reopenOnUse_ = false;
    // Why the connection is closed, while closeFor says so.
    QString closedFor_;
    // Why the last open failed, until the connection is opened or closed:
    // what its statements meanwhile are refused with.
    std::optional<Failure> openFailed_;
};

} // namespace ov
