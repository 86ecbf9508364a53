#include "server/host/web/FoundFiles.h"

#include "server/host/web/WebRoot.h"

namespace ov {

QString FoundFiles::existingFile(const QString& root, const QString& urlPath)
{
    const auto kept = found_.constFind(urlPath);
    if (kept != found_.constEnd() && kept->root == root && unchanged(kept->folders))
        return kept->file;
    const WebRoot webRoot(root);
    QStringList folders;
    const QString file = webRoot.existingFile(urlPath, &folders);
    if (file.isEmpty()) {
        found_.remove(urlPath);
        return file;
    }
    // Stamped after the first search and found again after the stamps: a
    // change before the stamps shows in the second search, one after them in
    // the stamps.
    const qint64 readAtNs = FileChangeStamp::nowNs();
    std::optional<FolderStamps> stamps = settledStamps(folders, readAtNs);
    QStringList again;
    if (!stamps || webRoot.existingFile(urlPath, &again) != file || again != folders) {
        found_.remove(urlPath);
        return file;
    }
    // Bounded: when full, it starts over rather than grow with every path asked for.
    if (found_.size() >= MostPaths)
        found_.clear();
    found_.insert(urlPath, Found{root, file, std::move(*stamps)});
    return file;
}

bool FoundFiles::unchanged(const FolderStamps& folders)
{
    for (const auto& [folder, stamp] : folders) {
        const std::optional<FileChangeStamp> now = FileChangeStamp::of(folder);
        if (!now || *now != stamp)
            return false;
    }
    return true;
}

std::optional<FoundFiles::FolderStamps> FoundFiles::settledStamps(const QStringList& folders, qint64 readAtNs)
{
    FolderStamps stamps;
    for (const QString& folder : folders) {
        const std::optional<FileChangeStamp> stamp = FileChangeStamp::of(folder);
        if (!stamp || !stamp->settledAt(readAtNs))
            return std::nullopt;
        stamps.append({folder, *stamp});
    }
    return stamps;
}

} // namespace ov
