#pragma once

#include "common/automation/Expected.h"

#include <QByteArray>
#include <QString>

namespace ov {

// A file inside a folder, read or written so that no link leads the read or
// the write out of it. A path is taken as the program folder's files are
// (links followed, ".." taken): it names a file inside when its real path lies
// below the folder's real path. The file is then opened from the folder down,
// one level at a time, none of them a link; a link put in place after the
// path was resolved makes the open fail, it never leads it elsewhere. Each
// failure is a sentence naming the path and why.
class FolderFile {
public:
    explicit FolderFile(const QString& folder);

    // The real path of an existing file or folder inside; a failure otherwise.
    Expected<QString, QString> resolve(const QString& path) const;
    // The whole content of an existing regular file inside.
    Expected<QByteArray, QString> read(const QString& path) const;
    // Replaces or creates the file atomically (a temporary file beside it,
    // synced, renamed over it): a reader or a crash finds the old bytes or the
    // new. The file's folder must be inside; a file that is there keeps its
    // mode, and a link there must lead inside (the file it leads to gets the
    // bytes); a link that leads nowhere is refused.
    Expected<void, QString> write(const QString& path, const QByteArray& bytes) const;

private:
    // The path below the folder's real path of the place the file takes.
    Expected<QString, QString> placeOf(const QString& path) const;
    bool holds(const QString& real) const;

    QString folder_; // its real path; empty when it does not exist
};

} // namespace ov
