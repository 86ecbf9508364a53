#pragma once

#include "common/automation/PropertyBinding.h"
#include "common/automation/Variant.h"

#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace ov {

// One row that a catalogue reader hands back: column values by name, matched
// without regard to case. A column that is missing reads as Null.
class CatalogRow {
public:
    CatalogRow() = default;
    CatalogRow(std::initializer_list<std::pair<QString, Variant>> columns);

    void set(const QString& column, Variant value);
    Variant value(const QString& column) const;

    // The value converted to V; nullopt for Null or a value that does not convert.
    template <class V>
    std::optional<V> as(const QString& column) const
    {
        const Variant v = value(column);
        if (v.isNull() || v.isEmpty())
            return std::nullopt;
        return VariantConversion<V>::from(v);
    }

    // Writes the converted value into target; a Null or unconvertible value
    // leaves target as it was.
    template <class V>
    void readInto(const QString& column, V& target) const
    {
        if (const std::optional<V> converted = as<V>(column))
            target = *converted;
    }

private:
    std::vector<std::pair<QString, Variant>> columns_;
};

// The rows of one read in store order; nullopt stands for a read that failed.
using CatalogRows = std::vector<CatalogRow>;
using CatalogRead = std::optional<CatalogRows>;

} // namespace ov
