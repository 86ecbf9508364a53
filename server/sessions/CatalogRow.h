#pragma once

#include "common/automation/Variant.h"
#include "server/datastore/RowReader.h"

#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace ov {

// One row that a catalogue reader hands back: column values by name, matched
// without regard to case. A column that is missing reads as Null. Read it as
// every row is read: get<V>(column), getOr and readInto (RowReader).
class CatalogRow : public RowReader<CatalogRow> {
public:
    CatalogRow() = default;
    CatalogRow(std::initializer_list<std::pair<QString, Variant>> columns);

    void set(const QString& column, Variant value);
    Variant value(const QString& column) const;

private:
    std::vector<std::pair<QString, Variant>> columns_;
};

// The rows of one read in store order; nullopt stands for a read that failed.
using CatalogRows = std::vector<CatalogRow>;
using CatalogRead = std::optional<CatalogRows>;

} // namespace ov
