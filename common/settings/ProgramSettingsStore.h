#pragma once

#include "common/settings/SettingsStore.h"

namespace ov {

// The settings file of the program folder, through RegistryModule: a failed
// read gives the default or an empty section, a failed write keeps the old
// values, and neither is reported.
class ProgramSettingsStore : public SettingsStore {
public:
    QString value(const QString& section, const QString& name, const QString& defaultValue) const override;
    void setValue(const QString& section, const QString& name, const QString& value) override;
    SettingsSection section(const QString& section) const override;
    void setSection(const QString& section, const SettingsSection& values) override;
};

} // namespace ov
