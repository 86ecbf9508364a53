#include "common/settings/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace ov {

namespace {

QString& chosenFolder()
{
    static QString folder;
    return folder;
}

} // namespace

QString ProgramFolder::path()
{
    if (!chosenFolder().isEmpty())
        return chosenFolder();
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

void ProgramFolder::setPath(const QString& folder)
{
    chosenFolder() = folder;
}

QString ProgramFolder::file(const QString& name)
{
    return QDir(path()).filePath(name);
}

} // namespace ov
