/*
 * Reads and raises the soft limit of open descriptors through getrlimit and setrlimit.
 */
#include "server/host/process/OpenFileLimit.h"

#include <sys/resource.h>

#include <limits>

namespace ov {

qint64 OpenFileLimit::current()
{
    rlimit limit{};
    // No limit, or one that cannot be read, counts as the largest int, so callers get a finite
    // number.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<int>::max();
    return static_cast<qint64>(limit.rlim_cur);
}

bool OpenFileLimit::raiseToHard()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    if (limit.rlim_cur == limit.rlim_max)
        return true;
    limit.rlim_cur = limit.rlim_max;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

} // namespace ov
