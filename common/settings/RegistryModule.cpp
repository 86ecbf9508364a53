#include "common/settings/RegistryModule.h"

#include "common/settings/SettingsFile.h"

namespace ov::RegistryModule {

namespace {

SettingsFile settingsFile()
{
    return SettingsFile::ofProgramFolder();
}

} // namespace

QString GetRegSetting(const QString& section, const QString& key, const QString& defaultValue)
{
    return settingsFile().read(section, key).value_or(defaultValue);
}

void SaveRegSetting(const QString& section, const QString& key, const QString& value)
{
    settingsFile().write(section, key, value);
}

SettingsSection GetRegSection(const QString& section)
{
    return settingsFile().readSection(section);
}

void SaveRegSection(const QString& section, const SettingsSection& values)
{
    settingsFile().writeSection(section, values);
}

} // namespace ov::RegistryModule
