#pragma once

#include <QString>

#include <optional>

namespace ov {

// Which database file the write-ahead log beside it was written for. The log
// names no database: its header holds its page size, checkpoint sequence and
// salts, all of them its own, and a database's header names no log (its change
// counter only grows, alike for a database behind its own log and for an older
// copy of it). Opened beside another file (the database replaced while the
// server ran, then a kill), the engine would read the log's writes into that
// file. So the server notes, each time it opens its database, the device and
// inode of the database and of its log, in a file of its own beside them.
class WriteAheadLogOwner {
public:
    // The log's header alone: a log no longer than this holds no write.
    static constexpr qint64 HeaderBytes = 32;

    static QString notePath(const QString& database);
    // Notes the log now beside `database` as its own; a note that cannot be
    // written leaves the next start unable to tell, as before there was one.
    static void note(const QString& database);
    // Why the log beside `database` is not to be read into it: it holds
    // writes, and the note does not name both this database and this log (it
    // gives the log to another file, names other files, or is missing). A
    // backup's note, a copied folder or a deleted note prove nothing, so the
    // log is refused, with what keeps its writes. Nothing when the note
    // proves it, or when there is no log or nothing in it.
    static std::optional<QString> foreignLog(const QString& database);
};

} // namespace ov
