/*
 * Classifies a database path by resolving it against the program folder, following links, then
 * testing existence, location, ownership and kind in that order.
 */
#include "server/datastore/ProgramFolderFile.h"

#include "common/settings/ProgramFolder.h"
#include "server/datastore/ServerOwnFiles.h"

#include <QDir>
#include <QFileInfo>

namespace ov {

QString ProgramFolderFile::resolved(const QString& filePath)
{
    if (filePath.isEmpty() || filePath == u":memory:" || QDir::isAbsolutePath(filePath))
        return filePath;
    return ProgramFolder::file(filePath);
}

ProgramFolderFile::Place ProgramFolderFile::of(const QString& filePath)
{
    const QFileInfo info(resolved(filePath));
    // Qt gives an empty string for a missing file and for a dangling link.
    const QString file = info.canonicalFilePath();
    if (file.isEmpty())
        return Place::Missing;
    const QString folder = QFileInfo(ProgramFolder::path()).canonicalFilePath();
    // The added slash keeps siblings out: with folder /srv/app, /srv/app2/x.db is Outside, as is
    // /srv/app itself.
    if (folder.isEmpty() || !file.startsWith(folder + u'/'))
        return Place::Outside;
    // Before the kind: the server's object socket is its own, not just no file.
    if (ServerOwnFiles::includes(file))
        return Place::ServersOwn;
    if (!QFileInfo(file).isFile())
        return Place::NotAFile;
    return Place::Inside;
}

} // namespace ov
