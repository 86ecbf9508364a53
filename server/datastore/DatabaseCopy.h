#pragma once

#include "common/automation/Expected.h"

#include <QString>

struct sqlite3;

namespace ov {

// File-level work on database files that no other connection writes: copies made by the engine, their
// checks, and the atomic replacement of one file by another. Every step gives
// the description of what stopped it.
class DatabaseCopy {
public:
    using Step = Expected<void, QString>;

    // A compacted copy of the database that `source` has open (a DatabaseHold's)
    // written into `target`, which must not exist; made for owner and group only.
    static Step compactInto(sqlite3* source, const QString& target);
    // A page-by-page copy of `source` by the engine's online backup, written
    // into `target`, which must not exist; made for owner and group only.
    static Step copyInto(const QString& source, const QString& target);
    // The file is a database whose pages pass the engine's integrity check.
    static Step checkIntegrity(const QString& file);
    // The file is a database holding every table and stored query of the schema.
    static Step checkSchema(const QString& file);
    // Moves `from` over `to` in one step, both on disk before it returns.
    static Step replace(const QString& from, const QString& to);
    // Removes a file that a failed step left behind.
    static void discard(const QString& file);
};

} // namespace ov
