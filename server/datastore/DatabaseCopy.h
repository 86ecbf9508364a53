#pragma once

#include "common/automation/Expected.h"

#include <QString>

namespace ov {

// File-level work on closed database files: copies made by the engine, their
// checks, and the atomic replacement of one file by another. Every step gives
// the description of what stopped it.
class DatabaseCopy {
public:
    using Step = Expected<void, QString>;

    // A compacted copy of `source` written into `target`, which must not exist;
    // made for owner and group only.
    static Step compactInto(const QString& source, const QString& target);
    // A page-by-page copy of `source` by the engine's online backup, written
    // into `target`, which must not exist; made for owner and group only.
    static Step copyInto(const QString& source, const QString& target);
    // The file is a database whose pages pass the engine's integrity check.
    static Step checkIntegrity(const QString& file);
    // The file is a database holding every table and stored query of the schema.
    static Step checkSchema(const QString& file);
    // Moves `from` over `to` in one step, both on disk before it returns.
    static Step replace(const QString& from, const QString& to);
    // Whether a connection other than a closed one still holds the file: while
    // one does, the engine keeps its -wal and -shm files beside it.
    static bool heldOpen(const QString& file);
    // Removes a file that a failed step left behind.
    static void discard(const QString& file);
};

} // namespace ov
