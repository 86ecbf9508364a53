#pragma once

#include <QString>

#include <sys/types.h>

#include <optional>

namespace ov {

// What tells that a file on disk changed: another inode (as an atomic
// replacement gives), another size, another modification time or another
// change time (the system sets it at every change; unlike the modification
// time, no tool can set it back). A change within the same tick of the file
// system's clock can leave both times as they were, so a stamp taken soon
// after the last change does not yet show the next one: it is settled only
// when read long enough after it.
struct FileChangeStamp {
    // How long after its last change a file's stamp is trusted to show the next one.
    static constexpr qint64 SettleMs = 2000;

    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modifiedNs = 0;
    bool regularFile = false;
    qint64 changedNs = 0;

    bool operator==(const FileChangeStamp&) const = default;

    // Nothing when the file cannot be looked at.
    static std::optional<FileChangeStamp> of(const QString& path);
    // The wall clock the modification times are given in.
    static qint64 nowNs();
    // Whether a file read at `readAtNs` (taken before the stamp) is what this stamp describes for good.
    bool settledAt(qint64 readAtNs) const;
};

} // namespace ov
