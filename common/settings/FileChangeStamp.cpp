#include "common/settings/FileChangeStamp.h"

#include <QFile>

#include <sys/stat.h>

#include <ctime>

namespace ov {

namespace {

constexpr qint64 NsPerMs = 1000000;

} // namespace

std::optional<FileChangeStamp> FileChangeStamp::of(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileChangeStamp{status.st_dev, status.st_ino, status.st_size,
                           qint64(status.st_mtim.tv_sec) * 1000 * NsPerMs + status.st_mtim.tv_nsec,
                           S_ISREG(status.st_mode)};
}

qint64 FileChangeStamp::nowNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000 * NsPerMs + now.tv_nsec;
}

bool FileChangeStamp::settledAt(qint64 readAtNs) const
{
    return modifiedNs + SettleMs * NsPerMs <= readAtNs;
}

} // namespace ov
