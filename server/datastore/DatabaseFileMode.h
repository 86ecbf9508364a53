#pragma once

#include <QString>
#include <QStringList>

namespace ov {

// The database file and the -wal and -shm files beside it hold every customer's
// password, kept in clear because the workstation protocol needs it: they are
// for owner and group only. The engine gives the -wal and -shm files the rights
// of the database file, so keeping that one right keeps all three right.
class DatabaseFileMode {
public:
    static constexpr unsigned OwnerAndGroupOnly = 0660;

    // Creates `file` empty with owner and group rights only, never wider for a
    // moment; false when it cannot be created.
    static bool createRestricted(const QString& file);

    // Takes every right beyond owner and group off `file` and off its -wal and
    // -shm files where they exist; one line for the event log per file that
    // had wider rights.
    static QStringList tighten(const QString& file);
};

} // namespace ov
