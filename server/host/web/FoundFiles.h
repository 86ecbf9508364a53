#pragma once

#include "common/settings/FileChangeStamp.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace ov {

// Where URL paths were found under the web root, kept so that a path asked for
// again costs a look at the stamps of the folders it passes through instead of
// a search of each folder for the letter case of the name and the resolution
// of its links. Any entry added, removed, renamed or replaced (a link
// retargeted) in one of those folders, or a folder replaced, changes a stamp,
// and the path is found again as WebRoot finds it. A way through a folder
// changed too lately to tell is not kept; nor is a path that names no file.
class FoundFiles {
public:
    static constexpr int MostPaths = 4096;

    // As WebRoot(root).existingFile(urlPath).
    QString existingFile(const QString& root, const QString& urlPath);

private:
    using FolderStamps = QList<std::pair<QString, FileChangeStamp>>;
    struct Found {
        QString root;
        QString file;
        FolderStamps folders;
    };

    static bool unchanged(const FolderStamps& folders);
    static std::optional<FolderStamps> settledStamps(const QStringList& folders, qint64 readAtNs);

    QHash<QString, Found> found_;
};

} // namespace ov
