#pragma once

#include "common/settings/SettingsSection.h"

#include <QString>

namespace ov {

// The settings store as a routine that reads or writes many values sees it:
// single values, and whole sections in one access each. ProgramSettingsStore
// is the program folder's settings file; tests hand one that counts.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    virtual QString value(const QString& section, const QString& name, const QString& defaultValue) const = 0;
    virtual void setValue(const QString& section, const QString& name, const QString& value) = 0;
    // Every value of a section; empty when it is missing.
    virtual SettingsSection section(const QString& section) const = 0;
    // Every value of the batch in one write; the section's other values stay.
    virtual void setSection(const QString& section, const SettingsSection& values) = 0;
};

} // namespace ov
