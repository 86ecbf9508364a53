#pragma once

#include "common/automation/Expected.h"
#include "common/settings/SettingsEncoding.h"

#include <QString>

#include <optional>

namespace ov {

// The settings file as it stands on disk: its text and form, nothing when
// there is no file, or a failure when a file is there and cannot be read
// whole (a directory in its place, no right to read it, bytes that do not
// decode, see SettingsEncoding::decode). The failure's description is the
// whole sentence for an operator: "The settings file <path> cannot be read: <why>".
class SettingsFileReader {
public:
    static Expected<std::optional<SettingsEncoding::Decoded>> read(const QString& path);
};

} // namespace ov
