#include "common/settings/ProgramSettingsStore.h"

#include "common/settings/RegistryModule.h"

namespace ov {

QString ProgramSettingsStore::value(const QString& section, const QString& name, const QString& defaultValue) const
{
    return RegistryModule::GetRegSetting(section, name, defaultValue);
}

void ProgramSettingsStore::setValue(const QString& section, const QString& name, const QString& value)
{
    RegistryModule::SaveRegSetting(section, name, value);
}

SettingsSection ProgramSettingsStore::section(const QString& section) const
{
    return RegistryModule::GetRegSection(section);
}

void ProgramSettingsStore::setSection(const QString& section, const SettingsSection& values)
{
    RegistryModule::SaveRegSection(section, values);
}

} // namespace ov
