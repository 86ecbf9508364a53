#pragma once

#include <QHash>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace ov {

// The values of one settings section, in the order they were set, looked up by
// name without regard to case: setting a name again replaces its value.
class SettingsSection {
public:
    using Entry = std::pair<QString, QString>;

    void set(const QString& name, const QString& value);
    std::optional<QString> value(const QString& name) const;
    // The value of the name, or defaultValue when the section does not hold it.
    QString value(const QString& name, const QString& defaultValue) const;

    const std::vector<Entry>& entries() const { return entries_; }
    bool isEmpty() const { return entries_.empty(); }

private:
    std::vector<Entry> entries_;
    QHash<QString, std::size_t> indexByName_; // case-folded name -> entry
};

} // namespace ov
