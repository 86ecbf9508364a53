#pragma once

#include "common/settings/FileChangeStamp.h"
#include "common/settings/SettingsText.h"

#include <QString>

#include <memory>

namespace ov {

// The settings files this process read, kept parsed in memory: a load reads a
// file from disk again only when it changed there (another inode, as an atomic
// replacement gives, another size or another modification time). A file changed
// within the last moments is read on every load, because a change that quick
// may leave its modification time as it was.
class SettingsFileCache {
public:
    using SectionsPtr = std::shared_ptr<const SettingsText::Sections>;

    // How long after its last change a file's stamp is trusted to show the next one.
    static constexpr qint64 SettleMs = FileChangeStamp::SettleMs;

    // The file's sections as they stand; null when it cannot be read.
    static SectionsPtr load(const QString& path);
    // This process replaced the file: the next load reads it.
    static void forget(const QString& path);
};

} // namespace ov
