#pragma once

#include <QString>

namespace ov::RegistryModule {

// The text of a setting, or defaultValue when the file, the section or the value
// is missing or unreadable. An empty section addresses the values outside every
// section.
QString GetRegSetting(const QString& section, const QString& key, const QString& defaultValue);

// Stores the text, creating the file and the section when missing. A write that
// cannot be done leaves the old value in place and is not reported.
void SaveRegSetting(const QString& section, const QString& key, const QString& value);

} // namespace ov::RegistryModule
