#pragma once

#include <QtGlobal>

namespace ov {

// The process's limit of open files (descriptors): sockets count against it.
class OpenFileLimit {
public:
    // The soft limit in force now.
    static qint64 current();
    // Raises the soft limit to the hard one, which a service manager often sets
    // far higher; false when that failed (the soft limit stays).
    static bool raiseToHard();
};

} // namespace ov
