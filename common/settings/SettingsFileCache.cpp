#include "common/settings/SettingsFileCache.h"

#include <QFile>
#include <QHash>
#include <QMutex>

#include <sys/stat.h>
#include <ctime>
#include <optional>

namespace ov {

namespace {

struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modifiedNs = 0;

    bool operator==(const Stamp&) const = default;
};

struct Kept {
    Stamp stamp;
    // Read long enough after its last change that the stamp tells a later one.
    bool settled = false;
    SettingsFileCache::SectionsPtr sections;
};

struct Files {
    QMutex mutex;
    QHash<QString, Kept> kept;
};

Files& files()
{
    static Files instance;
    return instance;
}

constexpr qint64 NsPerMs = 1000000;

qint64 wallClockNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000 * NsPerMs + now.tv_nsec;
}

std::optional<Stamp> stampOf(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return Stamp{status.st_dev, status.st_ino, status.st_size,
                 qint64(status.st_mtim.tv_sec) * 1000 * NsPerMs + status.st_mtim.tv_nsec};
}

SettingsFileCache::SectionsPtr readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return std::make_shared<const SettingsText::Sections>(SettingsText::parse(QString::fromUtf8(file.readAll())));
}

} // namespace

SettingsFileCache::SectionsPtr SettingsFileCache::load(const QString& path)
{
    Files& all = files();
    // Taken before the stamp: a change after it cannot pass for settled.
    const qint64 readAtNs = wallClockNs();
    const std::optional<Stamp> stamp = stampOf(path);
    if (!stamp) {
        forget(path);
        return nullptr;
    }
    {
        QMutexLocker lock(&all.mutex);
        const auto found = all.kept.constFind(path);
        if (found != all.kept.constEnd() && found->settled && found->stamp == *stamp)
            return found->sections;
    }
    // Read after the stamp was taken: a change in between gives the next load another stamp.
    SectionsPtr sections = readFile(path);
    QMutexLocker lock(&all.mutex);
    if (!sections) {
        all.kept.remove(path);
        return nullptr;
    }
    const bool settled = stamp->modifiedNs + SettleMs * NsPerMs <= readAtNs;
    all.kept.insert(path, Kept{*stamp, settled, sections});
    return sections;
}

void SettingsFileCache::forget(const QString& path)
{
    Files& all = files();
    QMutexLocker lock(&all.mutex);
    all.kept.remove(path);
}

} // namespace ov
