#include "server/host/process/SingleInstanceGuard.h"

#include <QDir>

namespace ov {

SingleInstanceGuard::SingleInstanceGuard(const QString& folder)
    : lock_(QDir(folder).filePath(QString::fromLatin1(LockFileName)))
{
}

} // namespace ov
