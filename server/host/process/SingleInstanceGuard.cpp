#include "server/host/process/SingleInstanceGuard.h"

#include <QDir>

namespace ov {

SingleInstanceGuard::SingleInstanceGuard(const QString& folder)
    : lock_(QDir(folder).filePath(QString::fromLatin1(LockFileName)))
{
    // Never treat a live server's lock as stale, however long it has run.
    lock_.setStaleLockTime(0);
}

bool SingleInstanceGuard::acquire()
{
    return lock_.tryLock(0);
}

} // namespace ov
