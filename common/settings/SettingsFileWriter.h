#pragma once

#include "common/automation/Expected.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace ov {

// Puts new bytes in the settings file and leaves it the file it was: its
// owner, group and mode, a symbolic link at the path (the file it leads to
// gets the bytes) and its hard links. Only others' rights are taken off, and
// reported (SettingsFileMode): the file holds the access code. The file is replaced atomically (a
// temporary file beside it, given the old one's owner, group and mode, then
// renamed over it), so that a reader or a crash sees the old text or the new,
// never a part. Where a replacement would not be the same file, it is
// rewritten in place instead: a file of more than one hard link (a rename
// would split them), or one whose owner or group this process cannot give
// to a new file. A file this process may not write (its mode, a read-only
// mount, an immutable file) is refused, though the folder would take a
// replacement. A new file is readable and writable by its owner, readable by
// its group: it holds the access code.
class SettingsFileWriter {
public:
    static constexpr mode_t NewFileMode = 0640;

    // The failure's description is the whole sentence for an operator:
    // "The settings file <path> cannot be written: <why>".
    static Expected<void> write(const QString& path, const QByteArray& bytes);
};

} // namespace ov
