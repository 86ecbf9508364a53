#pragma once

#include "common/settings/ProcessLockFile.h"

#include <QString>

namespace ov {

// Holds the lock file that marks the running server in its program folder.
// Only a running server holds it: a file left by a process that ended, however
// it ended, is taken over whatever process id it names.
class SingleInstanceGuard {
public:
    static constexpr const char* LockFileName = "OVServer2004.lock";

    explicit SingleInstanceGuard(const QString& folder);

    // Taken when this process is now the one instance; HeldElsewhere while
    // another server runs on the folder; Failed with the reason in failure().
    ProcessLockFile::Outcome acquire() { return lock_.take(); }
    const QString& failure() const { return lock_.failure(); }

private:
    ProcessLockFile lock_;
};

} // namespace ov
