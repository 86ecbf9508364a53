#pragma once

#include "common/settings/FileChangeStamp.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace ov {

// The files the web host sends as they are, kept with their content type so
// that a file asked for again costs one look at its stamp instead of a read
// and a content-type match. A file that changed on disk since (see
// FileChangeStamp), or changed too lately to tell, is read again. Only small
// files keep their content; larger ones keep their type and are read each time.
// The server's own files and its database are never sent, whatever name in
// the site reaches them (ServerOwnFiles, by device and inode).
class StaticFileCache {
public:
    static constexpr qint64 LargestKeptFileBytes = 256 * 1024;
    static constexpr qint64 MostKeptBytes = 16 * 1024 * 1024;
    static constexpr int MostFiles = 4096;

    struct File {
        QByteArray content;
        QString contentType;
    };

    // Nothing when it cannot be read.
    std::optional<File> read(const QString& path);

private:
    struct Kept {
        FileChangeStamp stamp;
        QString contentType;
        std::optional<QByteArray> content; // nothing for a file too large to keep
    };

    std::optional<File> readAndKeep(const QString& path, const FileChangeStamp& stamp, qint64 readAtNs);
    void keep(const QString& path, Kept kept);
    static QString contentTypeOf(const QString& path);

    QHash<QString, Kept> kept_;
    qint64 keptBytes_ = 0;
};

} // namespace ov
