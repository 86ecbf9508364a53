#include "server/datastore/ProgramFolderFile.h"

#include "common/settings/ProgramFolder.h"

#include <QFileInfo>

namespace ov {

bool ProgramFolderFile::holds(const QString& filePath)
{
    const QString folder = QFileInfo(ProgramFolder::path()).canonicalFilePath();
    const QString file = QFileInfo(filePath).canonicalFilePath();
    return !folder.isEmpty() && !file.isEmpty() && file.startsWith(folder + u'/');
}

} // namespace ov
