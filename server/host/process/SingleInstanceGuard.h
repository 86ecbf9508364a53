#pragma once

#include "common/settings/ProcessLockFile.h"
#include "server/host/process/FolderLock.h"

#include <QString>

namespace ov {

// Holds what marks the running server in its program folder: a lock on the
// folder itself, which decides, and the lock file, which names the server's
// process for the operator and tells the console that a server runs. Only a
// running server holds them: a file left by a process that ended, however it
// ended, is taken over whatever process id it names.
class SingleInstanceGuard {
public:
    static constexpr const char* LockFileName = "OVServer2004.lock";

    explicit SingleInstanceGuard(const QString& folder);

    // Taken when this process is now the one instance; HeldElsewhere while
    // another server runs on the folder; Failed with the reason in failure().
    ProcessLockFile::Outcome acquire();
    const QString& failure() const { return failure_; }
    // After HeldElsewhere: the running server's lock file is gone or another
    // file stands in its place (an operator removed it while the server ran).
    bool lockFileLost() const;
    const QString& lockFilePath() const { return lock_.path(); }

private:
    FolderLock folder_;
    ProcessLockFile lock_;
    QString failure_;
};

} // namespace ov
