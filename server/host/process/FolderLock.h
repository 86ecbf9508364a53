#pragma once

#include "common/settings/ProcessLockFile.h"

#include <QString>

namespace ov {

// A lock of the system on a folder itself, held while the process runs and
// dropped by the system when it ends, however it ends.
//
// The lock file alone cannot keep a second server out once an operator has
// removed it as a stale file: a new file at its path is another file, free to
// lock, and that start would settle the running server's bills. Nobody removes
// the program folder of a running server by mistake, and nothing replaces it,
// so its lock holds whatever happens to the files in it.
//
// flock, not a POSIX record lock: SQLite takes POSIX locks on the database's
// files, and a process's POSIX locks on a file all go when any descriptor of
// that file is closed. A flock lock belongs to its own open file description,
// is never merged with SQLite's, and is not inherited by programs the server
// starts.
class FolderLock {
public:
    explicit FolderLock(QString folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Taken, HeldElsewhere while another process holds it, or Failed with the
    // reason in failure().
    ProcessLockFile::Outcome take();
    const QString& failure() const { return failure_; }

private:
    QString folder_;
    int descriptor_ = -1;
    QString failure_;
};

} // namespace ov
