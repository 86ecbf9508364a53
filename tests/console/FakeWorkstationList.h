#pragma once

#include "console/statuslist/WorkstationList.h"

#include <QHash>
#include <QMap>

#include <vector>

namespace ov::test {

// A status list as the dialogs and commands read it: rows in order with their
// selection and cells, a current row and the column widths.
class FakeWorkstationList : public console::WorkstationList {
public:
    struct Row {
        QString key;
        bool selected = false;
        QMap<int, QString> cells; // by column position
    };

    std::vector<Row> rows;
    QString current;
    QHash<QString, float> widths; // by column key; a key not here has no column

    QStringList keysInListOrder() const override
    {
        QStringList keys;
        for (const Row& row : rows)
            keys << row.key;
        return keys;
    }
    bool isSelected(const QString& key) const override
    {
        const Row* row = find(key);
        return row && row->selected;
    }
    QString currentKey() const override { return current; }
    std::optional<QString> cellText(const QString& key, int position) const override
    {
        const Row* row = find(key);
        if (!row || position < 2 || position > 14)
            return std::nullopt;
        return row->cells.value(position);
    }
    std::optional<float> columnWidthTwips(const QString& columnKey) const override
    {
        if (!widths.contains(columnKey))
            return std::nullopt;
        return widths.value(columnKey);
    }

    // Selects exactly the rows with these keys, as the operator leaves the list.
    void select(const QStringList& keys)
    {
        for (Row& row : rows)
            row.selected = keys.contains(row.key);
    }

private:
    const Row* find(const QString& key) const
    {
        for (const Row& row : rows)
            if (row.key == key)
                return &row;
        return nullptr;
    }
};

} // namespace ov::test
