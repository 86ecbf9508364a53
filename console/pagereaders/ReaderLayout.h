#pragma once

#include "common/automation/Variant.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ov::console {

// Where a data row takes its text from.
enum class DataSource {
    Attribute,     // an attribute of the marker, its name matched without regard to case
    InputValue,    // the value text of the page's first control with that id
    InputChecked,  // whether that control is checked: -1 when it is, 0 when not
    Preset,        // nothing is read; the row only sets its preset
    OwnProperty,   // another property of the same reader
};

// One step of reading a marker's data: a source, the property it lands in and
// how. The text converts to the property's type; an absent source or a text
// that does not convert leaves the property as it was (or at its preset).
struct DataRow {
    DataSource source = DataSource::Preset;
    QString name;      // the attribute, the control id or the property read
    QString property;  // the reader's property, by its member name
    std::optional<Variant> preset;        // set before reading
    bool appendsSelectedId = false;       // the control id is name + the reader's current sID
    bool throughDouble = false;           // the text becomes a double before the property's type
    std::optional<double> onlyWhenPropertyIs;  // the row applies only while the property holds this

    DataRow withPreset(Variant value) const
    {
        DataRow row = *this;
        row.preset = std::move(value);
        return row;
    }
    DataRow plusSelectedId() const
    {
        DataRow row = *this;
        row.appendsSelectedId = true;
        return row;
    }
    DataRow convertedThroughDouble() const
    {
        DataRow row = *this;
        row.throughDouble = true;
        return row;
    }
    DataRow onlyWhen(double current) const
    {
        DataRow row = *this;
        row.onlyWhenPropertyIs = current;
        return row;
    }
};

inline DataRow dataRow(DataSource source, const QString& name, const QString& property)
{
    DataRow row;
    row.source = source;
    row.name = name;
    row.property = property;
    return row;
}
inline DataRow attribute(const QString& name, const QString& property)
{
    return dataRow(DataSource::Attribute, name, property);
}
inline DataRow inputValue(const QString& id, const QString& property)
{
    return dataRow(DataSource::InputValue, id, property);
}
inline DataRow inputChecked(const QString& id, const QString& property)
{
    return dataRow(DataSource::InputChecked, id, property);
}
inline DataRow preset(const QString& property, Variant value)
{
    return dataRow(DataSource::Preset, QString(), property).withPreset(std::move(value));
}
inline DataRow ownProperty(const QString& from, const QString& property)
{
    return dataRow(DataSource::OwnProperty, from, property);
}

// One kind of marker: the ids that mark it and the rows of its data, in order.
struct MarkerKind {
    QStringList ids;
    QList<DataRow> rows;
};

// Everything that sets one reader apart from the others.
struct ReaderLayout {
    QList<MarkerKind> markers;
    QStringList commandIds;

    QStringList markerIds() const
    {
        QStringList ids;
        for (const MarkerKind& kind : markers)
            ids += kind.ids;
        return ids;
    }
};

} // namespace ov::console
