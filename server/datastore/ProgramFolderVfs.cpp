/*
 * Registers a copy of SQLite's default VFS, without making it the default, that puts relative
 * names under the program folder before the system's own path resolution.
 */
#include "server/datastore/ProgramFolderVfs.h"

#include "common/settings/ProgramFolder.h"

#include <QFile>

#include <sqlite3.h>

namespace ov {

namespace {

constexpr const char* Name = "ov-program-folder";

sqlite3_vfs* systemVfs = nullptr;

int fullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    // Null, empty and absolute names pass unchanged; "a.db" becomes the folder's path plus
    // "/a.db".
    if (name == nullptr || name[0] == '/' || name[0] == '\0')
        return systemVfs->xFullPathname(systemVfs, name, size, out);
    const QByteArray inFolder = QFile::encodeName(ProgramFolder::path()) + '/' + name;
    return systemVfs->xFullPathname(systemVfs, inFolder.constData(), size, out);
}

} // namespace

const char* ProgramFolderVfs::name()
{
    // Runs once, even with concurrent first callers; a failure is remembered, so later calls also
    // return null.
    static const bool registered = [] {
        systemVfs = sqlite3_vfs_find(nullptr);
        if (systemVfs == nullptr)
            return false;
        // A copy of the system's layer: every other call is its own.
        static sqlite3_vfs layer = *systemVfs;
        layer.pNext = nullptr;
        layer.zName = Name;
        layer.xFullPathname = &fullPathname;
        return sqlite3_vfs_register(&layer, 0) == SQLITE_OK;
    }();
    return registered ? Name : nullptr;
}

} // namespace ov
