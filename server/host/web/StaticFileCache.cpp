#include "server/host/web/StaticFileCache.h"

#include "server/datastore/ServerOwnFiles.h"

#include <QFile>
#include <QMimeDatabase>

namespace ov {

std::optional<StaticFileCache::File> StaticFileCache::read(const QString& path)
{
    // Taken before the stamp: a change after it cannot pass for settled.
    const qint64 readAtNs = FileChangeStamp::nowNs();
    const std::optional<FileChangeStamp> stamp = FileChangeStamp::of(path);
    if (!stamp || !stamp->regularFile)
        return std::nullopt;
    const auto found = kept_.constFind(path);
    if (found != kept_.constEnd() && found->stamp == *stamp) {
        if (found->content)
            return File{*found->content, found->contentType};
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return File{file.readAll(), found->contentType};
    }
    return readAndKeep(path, *stamp, readAtNs);
}

std::optional<StaticFileCache::File> StaticFileCache::readAndKeep(const QString& path, const FileChangeStamp& stamp,
                                                                  qint64 readAtNs)
{
    // A name in the site can be a second hard link to the settings file or the
    // database: such a file is refused as a missing one, and never kept.
    if (ServerOwnFiles::includesOrIsDatabase(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Read after the stamp was taken: a change in between gives the next read another stamp.
    File read{file.readAll(), contentTypeOf(path)};
    const bool small = stamp.size <= LargestKeptFileBytes && read.content.size() == stamp.size;
    if (stamp.settledAt(readAtNs))
        keep(path, Kept{stamp, read.contentType, small ? std::optional(read.content) : std::nullopt});
    else
        keep(path, Kept{}); // an old entry must not answer for the file as it is now
    return read;
}

void StaticFileCache::keep(const QString& path, Kept kept)
{
    const auto old = kept_.constFind(path);
    if (old != kept_.constEnd()) {
        keptBytes_ -= old->content ? old->content->size() : 0;
        kept_.erase(old);
    }
    if (kept.contentType.isEmpty())
        return;
    const qint64 bytes = kept.content ? kept.content->size() : 0;
    // Bounded: when full, it starts over rather than grow with every file asked for.
    if (kept_.size() >= MostFiles || keptBytes_ + bytes > MostKeptBytes) {
        kept_.clear();
        keptBytes_ = 0;
    }
    keptBytes_ += bytes;
    kept_.insert(path, std::move(kept));
}

QString StaticFileCache::contentTypeOf(const QString& path)
{
    static const QMimeDatabase mimeTypes;
    return mimeTypes.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
}

} // namespace ov
