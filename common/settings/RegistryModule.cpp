#include "common/settings/RegistryModule.h"

#include "common/settings/SettingsFile.h"

#include <QDebug>

namespace ov::RegistryModule {

namespace {

SettingsFile settingsFile()
{
    return SettingsFile::ofProgramFolder();
}

// The caller goes on without the value; the operator is told why it was not kept.
void report(const Expected<void>& written)
{
    if (!written)
        qWarning().noquote() << written.error().description;
}

} // namespace

QString GetRegSetting(const QString& section, const QString& key, const QString& defaultValue)
{
    return settingsFile().read(section, key).value_or(defaultValue);
}

void SaveRegSetting(const QString& section, const QString& key, const QString& value)
{
    report(settingsFile().write(section, key, value));
}

SettingsSection GetRegSection(const QString& section)
{
    return settingsFile().readSection(section);
}

void SaveRegSection(const QString& section, const SettingsSection& values)
{
    report(settingsFile().writeSection(section, values));
}

} // namespace ov::RegistryModule
