#include "tests/support/FolderReach.h"

#include <QDir>
#include <QFileInfo>

namespace ov::test {

bool othersReach(const QString& folder)
{
    for (QDir dir(QFileInfo(folder).canonicalFilePath()); dir.cdUp();) {
        if (!QFileInfo(dir.path()).permission(QFile::ExeOther))
            return false;
        if (dir.isRoot())
            break;
    }
    return true;
}

} // namespace ov::test
