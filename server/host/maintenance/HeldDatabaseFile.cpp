/*
 * Matches a requested path against the live database by canonical path, and builds the failure for
 * a match.
 */
#include "server/host/maintenance/HeldDatabaseFile.h"

#include "common/settings/ProgramFolder.h"
#include "server/datastore/StoreError.h"

#include <QFileInfo>

namespace ov {

using namespace Qt::StringLiterals;

bool HeldDatabaseFile::isDatabaseFile(const QString& asked, const QString& databaseFile)
{
    const QString held = QFileInfo(databaseFile).canonicalFilePath();
    // QFileInfo alone would resolve a relative name against the process's working directory.
    const QString path = QFileInfo(QFileInfo(asked).isAbsolute() ? asked : ProgramFolder::file(asked)).canonicalFilePath();
    // canonicalFilePath is empty for a missing file, so without the first test two missing files
    // would compare equal.
    return !held.isEmpty() && path == held;
}

Failure HeldDatabaseFile::refusal()
{
    return Failure{StoreErrors::ObjectClosed, u"Connection"_s,
                   u"The database file is being compacted or restored; open it again once that has answered."_s};
}

} // namespace ov
