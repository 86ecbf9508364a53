#pragma once

#include <QString>

namespace ov {

// The server's own files in its program folder, which no statement or data
// object may open or attach by a name it was given: the database's write-ahead
// log, shared memory and journals, the kept writes' journal, its spare and the
// files set aside beside it (every "ov2004.mdb-..." file), the settings file
// and its lock ("ov2004.conf..."), the server's lock file and its object
// socket. Names are matched without regard to case. A name can lie (a link,
// another spelling, a second hard link), so a file counts as one of them when
// it is one of them: the same device and inode.
class ServerOwnFiles {
public:
    static constexpr const char* LockFileName = "OVServer2004.lock";
    static constexpr const char* ObjectSocketName = "OVServer2004.sock";

    // Whether an entry of the program folder by that name is one of them.
    static bool isOwnName(const QString& name);
    // Whether the existing file at `path` is one of them, however the path names it.
    static bool includes(const QString& path);
    // Whether it is one of them or the database itself, however the path
    // names it: what the web host never sends.
    static bool includesOrIsDatabase(const QString& path);
};

} // namespace ov
