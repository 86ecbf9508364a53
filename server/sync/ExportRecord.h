#pragma once

#include <QString>

#include <span>

namespace ov {

class Recordset;
class XmlWriter;

// One child of an exported record: the element's name and the column it takes.
struct ExportField {
    const char* element;
    const char* column;
};

// The children of the records the central server pulls, in document order.
struct ExportRecord {
    static std::span<const ExportField> bill();
    static std::span<const ExportField> billLine();
    static std::span<const ExportField> accountUpdate();
    static std::span<const ExportField> customer();

    // Writes `name` with one child per field from the current row: a Null
    // column as an empty element, a column that cannot be read not at all.
    static void write(XmlWriter& out, const QString& name, Recordset& row, std::span<const ExportField> fields);
};

} // namespace ov
