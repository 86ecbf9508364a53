#include "common/settings/SettingsSection.h"

namespace ov {

void SettingsSection::set(const QString& name, const QString& value)
{
    const QString folded = name.toCaseFolded();
    const auto found = indexByName_.constFind(folded);
    if (found != indexByName_.cend()) {
        entries_[*found].second = value;
        return;
    }
    indexByName_.insert(folded, entries_.size());
    entries_.emplace_back(name, value);
}

std::optional<QString> SettingsSection::value(const QString& name) const
{
    const auto found = indexByName_.constFind(name.toCaseFolded());
    if (found == indexByName_.cend())
        return std::nullopt;
    return entries_[*found].second;
}

QString SettingsSection::value(const QString& name, const QString& defaultValue) const
{
    return value(name).value_or(defaultValue);
}

} // namespace ov
