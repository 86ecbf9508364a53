#pragma once

#include <QLockFile>
#include <QString>

namespace ov {

// Holds the lock file that marks the running server in its program folder.
// A lock left by a process that died is taken over.
class SingleInstanceGuard {
public:
    static constexpr const char* LockFileName = "OVServer2004.lock";

    explicit SingleInstanceGuard(const QString& folder);

    // True when this process is now the one instance.
    bool acquire();

private:
    QLockFile lock_;
};

} // namespace ov
