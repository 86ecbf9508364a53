#include "server/datastore/ServerOwnFiles.h"

#include "common/settings/ProgramFolder.h"
#include "common/settings/SettingsFile.h"
#include "server/datastore/OVdb.h"

#include <QDir>
#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <utility>

namespace ov {

namespace {

using Identity = std::pair<dev_t, ino_t>;

std::optional<Identity> identityOf(const QString& path, bool followLink)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if ((followLink ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0)
        return std::nullopt;
    return Identity{st.st_dev, st.st_ino};
}

bool startsWith(const QString& name, const char* prefix)
{
    return name.startsWith(QLatin1StringView(prefix), Qt::CaseInsensitive);
}

bool named(const QString& name, const char* own)
{
    return name.compare(QLatin1StringView(own), Qt::CaseInsensitive) == 0;
}

} // namespace

bool ServerOwnFiles::isOwnName(const QString& name)
{
    // The database's companions all carry its name and a dash; the settings
    // file's lock and temporary files carry the settings file's name.
    const QString companions = QString::fromLatin1(OVdb::DatabaseFileName) + u'-';
    return name.startsWith(companions, Qt::CaseInsensitive) || startsWith(name, SettingsFile::FileName)
           || named(name, LockFileName) || named(name, ObjectSocketName);
}

// Every entry of the folder but its folders, read as the system lists them:
// each page's GetConnection asks this, so it costs one listing and a look
// at each own name, nothing more.
bool ServerOwnFiles::includes(const QString& path)
{
    const std::optional<Identity> file = identityOf(path, true);
    if (!file)
        return false;
    const QByteArray folder = QFile::encodeName(ProgramFolder::path()) + '/';
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.constData()), &::closedir);
    if (!listing)
        return false;
    while (const dirent* entry = ::readdir(listing.get())) {
        if (!isOwnName(QFile::decodeName(entry->d_name)))
            continue;
        struct stat st {};
        if (::lstat((folder + entry->d_name).constData(), &st) == 0 && !S_ISDIR(st.st_mode)
            && Identity{st.st_dev, st.st_ino} == *file)
            return true;
    }
    return false;
}

bool ServerOwnFiles::includesOrIsDatabase(const QString& path)
{
    const std::optional<Identity> file = identityOf(path, true);
    const QString database = QDir(ProgramFolder::path()).filePath(QString::fromLatin1(OVdb::DatabaseFileName));
    return file && (identityOf(database, true) == file || includes(path));
}

} // namespace ov
