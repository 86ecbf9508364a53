#include "common/settings/SettingsFileCache.h"

#include "common/settings/FileChangeStamp.h"
#include "common/settings/SettingsDocument.h"
#include "common/settings/SettingsFileReader.h"

#include <QHash>
#include <QMutex>

#include <optional>

namespace ov {

namespace {

struct Kept {
    FileChangeStamp stamp;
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

SettingsFileCache::SectionsPtr readFile(const QString& path)
{
    const auto content = SettingsFileReader::read(path);
    if (!content || !*content)
        return nullptr;
    return std::make_shared<const SettingsText::Sections>(SettingsDocument((*content)->text).sections());
}

} // namespace

SettingsFileCache::SectionsPtr SettingsFileCache::load(const QString& path)
{
    Files& all = files();
    // Taken before the stamp: a change after it cannot pass for settled.
    const qint64 readAtNs = FileChangeStamp::nowNs();
    const std::optional<FileChangeStamp> stamp = FileChangeStamp::of(path);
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
    const bool settled = stamp->settledAt(readAtNs);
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
