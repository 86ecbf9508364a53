#pragma once

#include "common/automation/Variant.h"
#include "common/automation/VariantConversion.h"
#include "server/datastore/Recordset.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace ov {

// A stored value as V: nullopt for Null, Empty or a value that does not
// convert. Apart from Null and Empty, which a column reads as no value, the
// conversion is the one late-bound callers get for a parameter of type V.
template <class V>
std::optional<V> columnValue(const Variant& value)
{
    if (value.isNull() || value.isEmpty())
        return std::nullopt;
    return VariantConversion<V>::from(value);
}

// The one way a row is read by column: get<V>(column) is the value or nullopt.
// Row is any row type with `Variant value(const QString&) const`.
template <class Row>
class RowReader {
public:
    template <class V>
    std::optional<V> get(const QString& column) const
    {
        return columnValue<V>(static_cast<const Row&>(*this).value(column));
    }
    // The value, or fallback for Null or a value that does not convert.
    template <class V>
    V getOr(const QString& column, V fallback) const
    {
        return get<V>(column).value_or(std::move(fallback));
    }
    // Writes the value into target; Null or a value that does not convert
    // leaves target as it was.
    template <class V>
    void readInto(const QString& column, V& target) const
    {
        if (std::optional<V> converted = get<V>(column))
            target = std::move(*converted);
    }
    bool holds(const QString& column) const
    {
        const Variant value = static_cast<const Row&>(*this).value(column);
        return !value.isNull() && !value.isEmpty();
    }
};

// The current row of a recordset.
class RecordsetRow : public RowReader<RecordsetRow> {
public:
    explicit RecordsetRow(const RecordsetPtr& rs) : rs_(*rs) {}
    Variant value(const QString& column) const { return rs_.value(column); }

private:
    Recordset& rs_;
};

} // namespace ov
