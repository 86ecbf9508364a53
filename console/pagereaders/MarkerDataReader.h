#pragma once

#include "common/automation/Dispatch.h"
#include "console/pages/PageSnapshot.h"
#include "console/pagereaders/ReaderLayout.h"

namespace ov::console {

// Reads a marker's data into a reader's properties, row by row, through the
// reader's member table: the table's property writes do the conversion to
// each property's type and refuse a text that does not convert, leaving the
// property as it was. A failing row never stops the rows after it.
class MarkerDataReader {
public:
    MarkerDataReader(Dispatch& reader, const ElementSnapshot& marker, const QList<ControlSnapshot>& controls);

    void read(const QList<DataRow>& rows);

private:
    void readRow(const DataRow& row);
    std::optional<Variant> sourceValue(const DataRow& row) const;
    std::optional<Variant> attributeValue(const QString& name) const;
    const ControlSnapshot* control(const QString& id) const;
    bool propertyHolds(const QString& property, double value) const;

    Dispatch& reader_;
    const ElementSnapshot& marker_;
    const QList<ControlSnapshot>& controls_;
};

} // namespace ov::console
