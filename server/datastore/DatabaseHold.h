#pragma once

#include "common/automation/Expected.h"

#include <QString>

#include <chrono>
#include <memory>

struct sqlite3;

namespace ov {

// The database file held against every other connection, of this process or
// of any other, while it is copied and the copy is moved over it: from its
// take until it is let go, nothing commits to the file and nothing reads it,
// so the copy holds every change that was ever answered as done, and no change
// can reach the file after the copy was made.
//
// The hold is the engine's exclusive lock on the file, kept by a connection of
// its own. A connection that has read the file keeps a shared lock on it as
// long as it is open (write-ahead log), so the take fails while any other
// connection is open on the file: that connection would go on with the
// replaced file. A connection that opens meanwhile waits for the lock. An
// idle page worker may keep a connection between pages: the take asks every
// one to let it go (WriteTurn) and waits for those that said they keep one,
// at most LetGoWaitMs, and for no other.
//
// A replaced file is marked retired before it is let go: its header then says
// that it may only be read, so a connection that opened it while it was held
// gets its writes refused by the engine itself, and a data-store Connection
// sees the mark and works on the file at the path from its next statement.
class DatabaseHold {
public:
    using Step = Expected<void, QString>;

    // How long the take waits for another connection's write to end.
    static constexpr int WaitMs = 250;
    // How long the take waits for idle page workers to close the connections
    // they keep: each does so as soon as it is asked, a loaded machine
    // scheduling it late.
    static constexpr int LetGoWaitMs = 10000;

    // The file held; fails, naming it, while another connection has it open.
    static Expected<std::unique_ptr<DatabaseHold>, QString> take(const QString& file);
    ~DatabaseHold();
    DatabaseHold(const DatabaseHold&) = delete;
    DatabaseHold& operator=(const DatabaseHold&) = delete;

    const QString& file() const { return file_; }
    // A compacted copy of the held file written into `target` (a new file,
    // made by DatabaseCopy).
    Step compactInto(const QString& target);
    // Moves `copy` over the held file, which is then retired. The log beside
    // the held file goes into it first, so that the new file finds no log of
    // another file's at its path. A move that fails leaves the held file the
    // live one, whole and not retired.
    Step replaceBy(const QString& copy);

    // Stops the engine's work on the held file (a compaction under way),
    // from any thread; the step at work fails.
    void interrupt();

    // Whether the file that `db` has open was retired by a hold.
    static bool retired(sqlite3* db);

    // Keeps a hold whose file was replaced for RetiredKeepMs more (and at
    // least until the next take after that), then lets it go. A connection
    // that opened the replaced file while it was held goes on waiting for
    // it; were it let in, it would take the log beside the path, the new
    // file's, for its own and read or break the new file's pages through it.
    // Kept this long, every such connection of the server has given up its
    // wait (2 s at most) and works on the new file.
    static void keepRetired(std::unique_ptr<DatabaseHold> hold);
    static constexpr int RetiredKeepMs = 60000;

private:
    DatabaseHold(sqlite3* db, QString file);
    Step retire();
    Step notRetired() const;

    // Lets go of the retired holds kept past RetiredKeepMs.
    static void releaseRetired();

    sqlite3* db_;
    QString file_;
    std::chrono::steady_clock::time_point retiredAt_{};
};

} // namespace ov
