#pragma once

#include "common/settings/SettingsSection.h"

#include <QString>

namespace ov::RegistryModule {

// The text of a setting, or defaultValue when the file, the section or the value
// is missing or unreadable. An empty section addresses the values outside every
// section.
QString GetRegSetting(const QString& section, const QString& key, const QString& defaultValue);

// Stores the text, creating the file and the section when missing. A write that
// cannot be done (SettingsFile::write) leaves the old value in place; its
// reason goes to the log, and the caller goes on.
void SaveRegSetting(const QString& section, const QString& key, const QString& value);

// Every value of a section in one reading; empty when the file or the section
// is missing.
SettingsSection GetRegSection(const QString& section);

// Stores every value of the batch in one write of the file; the section's other
// values stay. A write that cannot be done leaves the old values in place, as
// SaveRegSetting does.
void SaveRegSection(const QString& section, const SettingsSection& values);

} // namespace ov::RegistryModule
