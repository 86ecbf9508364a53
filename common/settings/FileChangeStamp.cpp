#include "common/settings/FileChangeStamp.h"

#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <ctime>

namespace ov {

namespace {

constexpr qint64 NsPerMs = 1000000;

qint64 nsOf(const timespec& time)
{
    return qint64(time.tv_sec) * 1000 * NsPerMs + time.tv_nsec;
}

} // namespace

std::optional<FileChangeStamp> FileChangeStamp::of(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileChangeStamp{status.st_dev, status.st_ino, status.st_size, nsOf(status.st_mtim), S_ISREG(status.st_mode),
                           nsOf(status.st_ctim)};
}

qint64 FileChangeStamp::nowNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return nsOf(now);
}

bool FileChangeStamp::settledAt(qint64 readAtNs) const
{
    // A modification time set ahead of the change stays the later one.
    return std::max(modifiedNs, changedNs) + SettleMs * NsPerMs <= readAtNs;
}

} // namespace ov
