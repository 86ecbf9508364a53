/*
 * Fills a reader's properties from one marker of a page, following a list of data rows. Each row
 * may write a preset, may then be held back by a condition, and otherwise fetches a value from an
 * attribute, a form control or another property. Rows run in list order and share the reader's
 * state, so a later row can build on what an earlier one wrote.
 */
#include "console/pagereaders/MarkerDataReader.h"

#include "common/automation/Conversions.h"

namespace ov::console {

namespace {

// The property whose text completes the control ids of the selected list item.
const QString selectedIdProperty = QStringLiteral("sID");

// Automation's True is -1, not 1.
constexpr std::int16_t checkedValue = -1;
constexpr std::int16_t uncheckedValue = 0;

std::optional<Variant> asDouble(const Variant& value)
{
    const std::optional<double> number = toDouble(value);
    return number ? std::optional<Variant>(Variant(*number)) : std::nullopt;
}

} // namespace

// The marker and the controls are kept by reference, so both must outlive this object.
MarkerDataReader::MarkerDataReader(Dispatch& reader, const ElementSnapshot& marker,
                                   const QList<ControlSnapshot>& controls)
    : reader_(reader), marker_(marker), controls_(controls)
{
}

void MarkerDataReader::read(const QList<DataRow>& rows)
{
    for (const DataRow& row : rows)
        readRow(row);
}

void MarkerDataReader::readRow(const DataRow& row)
{
    // The preset is written before the condition is tested, so the condition sees it, and it stays
    // as the default when the source yields nothing.
    if (row.preset)
        reader_.let(row.property, *row.preset);
    if (row.onlyWhenPropertyIs && !propertyHolds(row.property, *row.onlyWhenPropertyIs))
        return;
    std::optional<Variant> value = sourceValue(row);
    // A value that is no number becomes empty here, so the property is not written.
    if (value && row.throughDouble)
        value = asDouble(*value);
    if (value)
        reader_.let(row.property, *value);
}

std::optional<Variant> MarkerDataReader::sourceValue(const DataRow& row) const
{
    switch (row.source) {
    case DataSource::Attribute:
        return attributeValue(row.name);
    case DataSource::InputValue:
    case DataSource::InputChecked: {
        QString id = row.name;
        // With the name "txt" and an sID of "12" the control looked for is "txt12"; the row that
        // sets sID must therefore come earlier.
        if (row.appendsSelectedId)
            id += textOf(reader_.get(selectedIdProperty).value());
        const ControlSnapshot* input = control(id);
        if (!input)
            return std::nullopt;
        if (row.source == DataSource::InputChecked)
            return Variant(input->checked ? checkedValue : uncheckedValue);
        return Variant(input->value);
    }
    case DataSource::OwnProperty: {
        const DispatchResult current = reader_.get(row.name);
        return current.ok() ? std::optional<Variant>(current.value()) : std::nullopt;
    }
    // The preset was already written in readRow, so there is nothing more to fetch.
    case DataSource::Preset:
        break;
    }
    return std::nullopt;
}

std::optional<Variant> MarkerDataReader::attributeValue(const QString& name) const
{
    for (const auto& [attributeName, value] : marker_.attributes) {
        // Attribute names match in any case, whereas control ids must match exactly.
        if (attributeName.compare(name, Qt::CaseInsensitive) == 0)
            return Variant(value);
    }
    return std::nullopt;
}

const ControlSnapshot* MarkerDataReader::control(const QString& id) const
{
    for (const ControlSnapshot& candidate : controls_) {
        if (candidate.id == id)
            return &candidate;
    }
    return nullptr;
}

bool MarkerDataReader::propertyHolds(const QString& property, double value) const
{
    const DispatchResult current = reader_.get(property);
    const std::optional<double> number = current.ok() ? toDouble(current.value()) : std::nullopt;
    // A property that cannot be read or is no number fails the condition, even against 0.
    return number && *number == value;
}

} // namespace ov::console
