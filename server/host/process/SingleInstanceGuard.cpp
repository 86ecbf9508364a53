#include "server/host/process/SingleInstanceGuard.h"

#include <QDir>

namespace ov {

SingleInstanceGuard::SingleInstanceGuard(const QString& folder)
    : folder_(folder), lock_(QDir(folder).filePath(QString::fromLatin1(LockFileName)))
{
}

// The folder first: a start that is not alone writes nothing, not even the lock file.
ProcessLockFile::Outcome SingleInstanceGuard::acquire()
{
    if (const ProcessLockFile::Outcome folder = folder_.take(); folder != ProcessLockFile::Outcome::Taken) {
        failure_ = folder_.failure();
        return folder;
    }
    const ProcessLockFile::Outcome file = lock_.take();
    failure_ = lock_.failure();
    return file;
}

bool SingleInstanceGuard::lockFileLost() const
{
    return !ProcessLockFile::isHeld(lock_.path());
}

} // namespace ov
